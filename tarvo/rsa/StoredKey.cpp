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
    : StoredKey(foundation::Data(data), keyClass) {}

StoredKey::StoredKey(foundation::Data&& data, security::KeyClass keyClass)
    : keyClass_(keyClass), originalData_(std::move(data)), ownsTag_(true) {
    // addKey only checks the tag's encoding, which a UUID always passes: it is made when asked.
    reference_ = TarvoRSA::addKey(TarvoRSA::stripKeyHeader(*originalData_), isPublic(keyClass), "");
}

const std::optional<std::string>& StoredKey::tag() const {
    if (ownsTag_) std::call_once(tagOnce_, [this] { tag_ = foundation::uuidString(); });
    return tag_;
}

StoredKey::StoredKey(const security::SecKeyRef& reference, security::KeyClass keyClass)
    : keyClass_(keyClass) {
    if (!TarvoRSA::isValidKeyReference(reference, keyClass)) {
        throw isPublic(keyClass) ? TarvoRSAError::notAPublicKey() : TarvoRSAError::notAPrivateKey();
    }
    reference_ = reference;
}

StoredKey::~StoredKey() {
    // The key's removal is reported under its tag; one nobody asked for is only made for a watcher.
    if (ownsTag_ && (tag_ || TarvoRSA::observesKeyRemoval())) TarvoRSA::removeKey(*tag());
}

std::string StoredKey::pemString() const {
    return TarvoRSA::format(TarvoRSA::data(reference_),
                            isPublic(keyClass_) ? "RSA PUBLIC KEY" : "RSA PRIVATE KEY");
}

}  // namespace tarvo
