#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "tarvo/rsa/Key.h"
#include "tarvo/rsa/StoredKey.h"

namespace tarvo {

// An RSA public key. Made from bytes it holds a tag of its own, released when the key goes away.
class PublicKey : public StoredKey, public KeyConstructors<PublicKey> {
  public:
    // DER bytes, bare PKCS#1 or in an X.509 wrapper. Throws what stripping and import throw.
    explicit PublicKey(const foundation::Data& data) : StoredKey(data, security::KeyClass::publicKey) {}
    explicit PublicKey(foundation::Data&& data) : StoredKey(std::move(data), security::KeyClass::publicKey) {}
    // An existing handle; throws notAPublicKey unless it is an RSA public key.
    explicit PublicKey(const security::SecKeyRef& reference)
        : StoredKey(reference, security::KeyClass::publicKey) {}

    // Every "PUBLIC KEY" block of the text that makes a key, in order; blocks that do not are skipped.
    static std::vector<std::shared_ptr<PublicKey>> publicKeys(const std::string& pemEncoded);
};

}  // namespace tarvo
