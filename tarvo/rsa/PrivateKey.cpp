#include "tarvo/rsa/PrivateKey.h"

#include "tarvo/platform/foundation/Uuid.h"
#include "tarvo/rsa/TarvoRSA.h"
#include "tarvo/rsa/TarvoRSAError.h"

namespace tarvo {

// A constructor that throws runs no destructor, so a key that was never made removes nothing.
PrivateKey::PrivateKey(const foundation::Data& data) : originalData_(data), tag_(foundation::uuidString()) {
    reference_ = TarvoRSA::addKey(TarvoRSA::stripKeyHeader(data), false, *tag_);
}

PrivateKey::PrivateKey(const security::SecKeyRef& reference) {
    if (!TarvoRSA::isValidKeyReference(reference, security::KeyClass::privateKey))
        throw TarvoRSAError::notAPrivateKey();
    reference_ = reference;
}

PrivateKey::~PrivateKey() {
    if (tag_) TarvoRSA::removeKey(*tag_);
}

std::string PrivateKey::pemString() const {
    return TarvoRSA::format(TarvoRSA::data(reference_), "RSA PRIVATE KEY");
}

}  // namespace tarvo
