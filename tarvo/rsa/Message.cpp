/*
 * Turns Base64 text into message bytes with the strict decoder, throwing invalidBase64String when
 * it yields nothing.
 */
#include "tarvo/rsa/Message.h"

#include "tarvo/rsa/TarvoRSAError.h"

namespace tarvo::detail {

foundation::Data decodeMessageBase64(const std::string& base64) {
    auto bytes = foundation::base64DecodeStrict(base64);
    if (!bytes) throw TarvoRSAError::invalidBase64String();
    return std::move(*bytes);
}

}  // namespace tarvo::detail
