#pragma once

#include <memory>
#include <optional>
#include <string>

#include "tarvo/platform/foundation/Bundle.h"
#include "tarvo/platform/foundation/Data.h"
#include "tarvo/platform/security/SecKey.h"

namespace tarvo {

// What every RSA key object offers. Adopters supply reference, originalData and pemString;
// data and base64String have defaults here, the other constructors come from KeyConstructors.
class Key {
  public:
    virtual ~Key() = default;

    virtual const security::SecKeyRef& reference() const = 0;
    // The bytes the key was made from, before any wrapper was stripped; none for a reference.
    virtual const std::optional<foundation::Data>& originalData() const = 0;
    virtual std::string pemString() const = 0;

    // The key's PKCS#1 bytes as exported from its reference. Throws keyRepresentationFailed.
    virtual foundation::Data data() const;
    // Base64 of data(), one line.
    virtual std::string base64String() const;
};

namespace detail {
// Lenient Base64 (characters outside the alphabet skipped). Throws invalidBase64String.
foundation::Data decodeKeyBase64(const std::string& base64);
// The Base64 body of PEM text, decoded as above.
foundation::Data decodeKeyPem(const std::string& pem);
// "<name>.pem" of the bundle as UTF-8 text. Throws pemFileNotFound(name), or std::system_error when
// the file cannot be read or is not UTF-8.
std::string readPemResource(const std::string& name, const foundation::Bundle& bundle);
// "<name>.der" of the bundle as bytes. Throws derFileNotFound(name) or std::system_error.
foundation::Data readDerResource(const std::string& name, const foundation::Bundle& bundle);
}  // namespace detail

// The Key constructors built on an adopter's constructor from bytes (K(const Data&)), so every
// adopter gets them.
template <typename K>
class KeyConstructors {
  public:
    // DER bytes, with or without an X.509 / PKCS#8 wrapper.
    static std::shared_ptr<K> fromData(const foundation::Data& data) { return std::make_shared<K>(data); }
    static std::shared_ptr<K> fromReference(const security::SecKeyRef& reference) {
        return std::make_shared<K>(reference);
    }
    // Base64 of DER bytes; line breaks, blanks and other characters outside the alphabet are skipped.
    static std::shared_ptr<K> fromBase64Encoded(const std::string& base64) {
        return std::make_shared<K>(detail::decodeKeyBase64(base64));
    }
    // PEM text of any block type; the bytes decide what the key is.
    static std::shared_ptr<K> fromPemEncoded(const std::string& pem) {
        return std::make_shared<K>(detail::decodeKeyPem(pem));
    }
    static std::shared_ptr<K> fromPemNamed(const std::string& name,
                                           const foundation::Bundle& bundle = foundation::Bundle::main()) {
        return fromPemEncoded(detail::readPemResource(name, bundle));
    }
    static std::shared_ptr<K> fromDerNamed(const std::string& name,
                                           const foundation::Bundle& bundle = foundation::Bundle::main()) {
        return std::make_shared<K>(detail::readDerResource(name, bundle));
    }
};

}  // namespace tarvo
