#include "tarvo/rsa/Signature.h"

#include "tarvo/platform/foundation/Base64.h"
#include "tarvo/rsa/Message.h"

namespace tarvo {

bool Signature::isKnown(DigestType digestType) {
    switch (digestType) {
        case DigestType::sha1:
        case DigestType::sha224:
        case DigestType::sha256:
        case DigestType::sha384:
        case DigestType::sha512:
            return true;
    }
    return false;
}

security::Padding Signature::padding(DigestType digestType) {
    return security::padding::PKCS1SHA1 + security::Padding(digestType);
}

std::size_t Signature::digestLength(DigestType digestType) {
    return security::digestLength(algorithm(digestType));
}

security::DigestAlgorithm Signature::algorithm(DigestType digestType) {
    switch (digestType) {
        case DigestType::sha1:
            return security::DigestAlgorithm::sha1;
        case DigestType::sha224:
            return security::DigestAlgorithm::sha224;
        case DigestType::sha256:
            return security::DigestAlgorithm::sha256;
        case DigestType::sha384:
            return security::DigestAlgorithm::sha384;
        case DigestType::sha512:
            return security::DigestAlgorithm::sha512;
    }
    return security::DigestAlgorithm::sha1;
}

std::shared_ptr<Signature> Signature::fromBase64Encoded(const std::string& base64) {
    return std::make_shared<Signature>(detail::decodeMessageBase64(base64));
}

std::string Signature::base64String() const {
    return foundation::base64Encode(data());
}

}  // namespace tarvo
