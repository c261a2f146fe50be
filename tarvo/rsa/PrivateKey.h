#pragma once

#include <memory>
#include <optional>
#include <string>

#include "tarvo/rsa/Key.h"

namespace tarvo {

// An RSA private key. Made from bytes it holds a tag of its own, released when the key goes away.
class PrivateKey : public Key, public KeyConstructors<PrivateKey> {
  public:
    // DER bytes, bare PKCS#1 or in a PKCS#8 wrapper. Throws what stripping and import throw.
    explicit PrivateKey(const foundation::Data& data);
    // An existing handle; throws notAPrivateKey unless it is an RSA private key.
    explicit PrivateKey(const security::SecKeyRef& reference);
    ~PrivateKey() override;
    PrivateKey(const PrivateKey&) = delete;
    PrivateKey& operator=(const PrivateKey&) = delete;

    const security::SecKeyRef& reference() const override { return reference_; }
    const std::optional<foundation::Data>& originalData() const override { return originalData_; }
    // "-----BEGIN RSA PRIVATE KEY-----" PEM of the PKCS#1 bytes.
    std::string pemString() const override;

  protected:
    const std::optional<std::string>& tag() const { return tag_; }

  private:
    security::SecKeyRef reference_;
    std::optional<foundation::Data> originalData_;
    std::optional<std::string> tag_;
};

}  // namespace tarvo
