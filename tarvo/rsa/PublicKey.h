#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "tarvo/rsa/Key.h"

namespace tarvo {

// An RSA public key. Made from bytes it holds a tag of its own, released when the key goes away.
class PublicKey : public Key, public KeyConstructors<PublicKey> {
  public:
    // DER bytes, bare PKCS#1 or in an X.509 wrapper. Throws what stripping and import throw.
    explicit PublicKey(const foundation::Data& data);
    // An existing handle; throws notAPublicKey unless it is an RSA public key.
    explicit PublicKey(const security::SecKeyRef& reference);
    ~PublicKey() override;
    PublicKey(const PublicKey&) = delete;
    PublicKey& operator=(const PublicKey&) = delete;

    const security::SecKeyRef& reference() const override { return reference_; }
    const std::optional<foundation::Data>& originalData() const override { return originalData_; }
    // "-----BEGIN RSA PUBLIC KEY-----" PEM of the PKCS#1 bytes.
    std::string pemString() const override;

    // Every "PUBLIC KEY" block of the text that makes a key, in order; blocks that do not are skipped.
    static std::vector<std::shared_ptr<PublicKey>> publicKeys(const std::string& pemEncoded);

  protected:
    const std::optional<std::string>& tag() const { return tag_; }

  private:
    security::SecKeyRef reference_;
    std::optional<foundation::Data> originalData_;
    std::optional<std::string> tag_;
};

}  // namespace tarvo
