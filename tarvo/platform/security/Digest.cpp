/*
 * Hashes bytes in one call through OpenSSL's EVP interface: md() turns the enum into OpenSSL's
 * algorithm, which gives both the size of the output buffer and the hash itself.
 */
#include "tarvo/platform/security/Digest.h"

#include <openssl/evp.h>
#include <openssl/rand.h>

#include <stdexcept>

namespace tarvo::security {

namespace {
const EVP_MD* md(DigestAlgorithm algorithm) {
    switch (algorithm) {
        case DigestAlgorithm::sha1:
            return EVP_sha1();
        case DigestAlgorithm::sha224:
            return EVP_sha224();
        case DigestAlgorithm::sha256:
            return EVP_sha256();
        case DigestAlgorithm::sha384:
            return EVP_sha384();
        case DigestAlgorithm::sha512:
            return EVP_sha512();
    }
    // Reached only by a value cast from outside the enum, since each enumerator returns above.
    throw std::invalid_argument("unknown digest algorithm");
}
}  // namespace

std::size_t digestLength(DigestAlgorithm algorithm) {
    return std::size_t(EVP_MD_get_size(md(algorithm)));
}

foundation::Data digest(DigestAlgorithm algorithm, const void* bytes, std::size_t length) {
    foundation::Data out(digestLength(algorithm));
    unsigned int written = 0;
    static const unsigned char empty = 0;
    // An empty input may come with a null pointer, so a static byte stands in for it; with length
    // 0 it is not read.
    if (EVP_Digest(length ? bytes : &empty, length, out.data(), &written, md(algorithm), nullptr) != 1)
        throw std::runtime_error("digest failed");
    out.resize(written);
    return out;
}

std::string hexString(const foundation::Data& data) {
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out;
    out.reserve(data.size() * 2);
    for (auto byte : data) {
        // High half first: 0xA7 gives "a", then "7".
        out += kHex[byte >> 4];
        out += kHex[byte & 15];
    }
    return out;
}

foundation::Data randomBytes(std::size_t count) {
    foundation::Data out(count);
    // Throws on failure, so a caller never gets a buffer that was not filled with random bytes.
    if (count && RAND_bytes(out.data(), int(count)) != 1) throw std::runtime_error("no random bytes");
    return out;
}

}  // namespace tarvo::security
