#pragma once

#include <utility>

#include "tarvo/rsa/Key.h"
#include "tarvo/rsa/StoredKey.h"

namespace tarvo {

// An RSA private key. Made from bytes it holds a tag of its own, released when the key goes away.
class PrivateKey : public StoredKey, public KeyConstructors<PrivateKey> {
  public:
    // DER bytes, bare PKCS#1 or in a PKCS#8 wrapper. Throws what stripping and import throw.
    explicit PrivateKey(const foundation::Data& data) : StoredKey(data, security::KeyClass::privateKey) {}
    explicit PrivateKey(foundation::Data&& data)
        : StoredKey(std::move(data), security::KeyClass::privateKey) {}
    // An existing handle; throws notAPrivateKey unless it is an RSA private key.
    explicit PrivateKey(const security::SecKeyRef& reference)
        : StoredKey(reference, security::KeyClass::privateKey) {}
};

}  // namespace tarvo
