#pragma once

#include <mutex>
#include <optional>
#include <string>

#include "tarvo/platform/foundation/Data.h"
#include "tarvo/platform/security/SecKey.h"
#include "tarvo/rsa/Key.h"

namespace tarvo {

// What PublicKey and PrivateKey hold alike: the key handle, the bytes it came from and the tag of
// its import. They differ only in the key class they ask for.
class StoredKey : public Key {
  public:
    ~StoredKey() override;
    StoredKey(const StoredKey&) = delete;
    StoredKey& operator=(const StoredKey&) = delete;

    const security::SecKeyRef& reference() const override { return reference_; }
    const std::optional<foundation::Data>& originalData() const override { return originalData_; }
    // "-----BEGIN RSA PUBLIC KEY-----" or "-----BEGIN RSA PRIVATE KEY-----" PEM of the PKCS#1 bytes.
    std::string pemString() const override;

  protected:
    // DER bytes, bare PKCS#1 or wrapped; stripped, then imported under a fresh tag.
    // Throws what stripping and import throw.
    StoredKey(const foundation::Data& data, security::KeyClass keyClass);
    StoredKey(foundation::Data&& data, security::KeyClass keyClass);
    // An existing handle; throws notAPublicKey / notAPrivateKey unless it is an RSA key of the class.
    StoredKey(const security::SecKeyRef& reference, security::KeyClass keyClass);

    // The tag of the import, made the first time it is asked for (no key store needs it up front);
    // the same text every time. None for a key made from a handle.
    const std::optional<std::string>& tag() const;

  private:
    security::KeyClass keyClass_;
    security::SecKeyRef reference_;
    std::optional<foundation::Data> originalData_;
    bool ownsTag_ = false;
    mutable std::once_flag tagOnce_;
    mutable std::optional<std::string> tag_;
};

}  // namespace tarvo
