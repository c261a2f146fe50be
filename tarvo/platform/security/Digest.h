#pragma once

#include <string>
#include <string_view>

#include "tarvo/platform/foundation/Data.h"

namespace tarvo::security {

enum class DigestAlgorithm { sha1, sha224, sha256, sha384, sha512 };

// Length in bytes of the algorithm's digest.
std::size_t digestLength(DigestAlgorithm algorithm);

// One-shot digest of the bytes (any length).
foundation::Data digest(DigestAlgorithm algorithm, const void* bytes, std::size_t length);
inline foundation::Data digest(DigestAlgorithm algorithm, const foundation::Data& data) {
    return digest(algorithm, data.data(), data.size());
}
inline foundation::Data digest(DigestAlgorithm algorithm, std::string_view text) {
    return digest(algorithm, text.data(), text.size());
}

// Lower-case hexadecimal text of the bytes.
std::string hexString(const foundation::Data& data);

// Cryptographically secure random bytes.
foundation::Data randomBytes(std::size_t count);

}  // namespace tarvo::security
