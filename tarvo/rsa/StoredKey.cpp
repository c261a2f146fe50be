#include "tarvo/rsa/StoredKey.h"

#include "tarvo/platform/foundation/Uuid.h"
#include "tarvo/rsa/TarvoRSA.h"
#include "tarvo/rsa/TarvoRSAError.h"

namespace tarvo {

namespace {
bool isPublic(security::KeyClass keyClass) {
    return keyClass == security::KeyClass::publicKey;
}
}  // namespace

// A constructor that throws runs no destructor, so a key that was never made removes nothing.
StoredKey::StoredKey(const foundation::Data& data, security::KeyClass keyClass)
    : keyClass_(keyClass), originalData_(data), tag_(foundation::uuidString()) {
    reference_ = TarvoRSA::addKey(TarvoRSA::stripKeyHeader(data), isPublic(keyClass), *tag_);
}

StoredKey::StoredKey(const security::SecKeyRef& reference, security::KeyClass keyClass)
    : keyClass_(keyClass) {
    if (!TarvoRSA::isValidKeyReference(reference, keyClass)) {
        throw isPublic(keyClass) ? TarvoRSAError::notAPublicKey() : TarvoRSAError::notAPrivateKey();
    }
    reference_ = reference;
}

StoredKey::~StoredKey() {
    if (tag_) TarvoRSA::removeKey(*tag_);
}

std::string StoredKey::pemString() const {
    return TarvoRSA::format(TarvoRSA::data(reference_),
                            isPublic(keyClass_) ? "RSA PUBLIC KEY" : "RSA PRIVATE KEY");
}

}  // namespace tarvo
