/*
 * Digests the given bytes with SHA-512 and returns them as hexadecimal text.
 */
#include "tarvo/util/Sha512.h"

#include "tarvo/platform/security/Digest.h"

namespace tarvo {

std::string sha512Hex(std::string_view string) {
    return security::hexString(security::digest(security::DigestAlgorithm::sha512, string));
}

}  // namespace tarvo
