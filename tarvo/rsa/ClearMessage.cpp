/*
 * Holds plaintext and turns it into ciphertext, a signature, a digest or text. Encryption cuts the
 * bytes into chunks that leave room for the padding and appends one full cipher block per chunk.
 * Signing and verification both hash the whole message first and pass only the hash to the key,
 * with padding picked from the same digest type, so the two must be called with equal types to
 * agree.
 */
#include "tarvo/rsa/ClearMessage.h"

#include <algorithm>

#include "tarvo/platform/security/Digest.h"
#include "tarvo/rsa/EncryptedMessage.h"
#include "tarvo/rsa/PrivateKey.h"
#include "tarvo/rsa/PublicKey.h"
#include "tarvo/rsa/TarvoRSAError.h"

namespace tarvo {

namespace {

// Other encodings never reach the converters; both callers treat them as an empty result and throw
// the same error as for a failed conversion.
bool isKnownEncoding(foundation::StringEncoding encoding) {
    using foundation::StringEncoding;
    return encoding == StringEncoding::ascii || encoding == StringEncoding::utf8 ||
           encoding == StringEncoding::isoLatin1;
}

}  // namespace

ClearMessage::ClearMessage(const std::string& string, foundation::StringEncoding encoding) {
    auto bytes = isKnownEncoding(encoding) ? foundation::encodeString(string, encoding) : std::nullopt;
    if (!bytes) throw TarvoRSAError::stringToDataConversionFailed();
    data_ = std::move(*bytes);
}

std::string ClearMessage::string(foundation::StringEncoding encoding) const {
    auto text = isKnownEncoding(encoding) ? foundation::decodeString(data_, encoding) : std::nullopt;
    if (!text) throw TarvoRSAError::dataToStringConversionFailed();
    return std::move(*text);
}

std::shared_ptr<EncryptedMessage> ClearMessage::encrypted(const PublicKey& key, Padding padding) const {
    const auto& reference = *key.reference();
    const long blockSize = long(reference.blockSize());
    // OAEP with SHA-1 spends 42 bytes of each block, PKCS#1 v1.5 spends 11.
    const long chunkSize = padding == padding::none   ? blockSize
                           : padding == padding::OAEP ? blockSize - 42
                                                      : blockSize - 11;
    const foundation::Data& plain = data();
    const long total = long(plain.size());
    // A block too small for the padding would never advance; refuse before encrypting anything.
    if (total > 0 && chunkSize <= 0) throw TarvoRSAError::chunkEncryptFailed(0);

    foundation::Data cipher;
    // Rounds the chunk count up, then multiplies by the block size: 300 bytes in chunks of 245
    // make 2 chunks, so 512 bytes. The division must come before the multiplication. An empty
    // message skips this and the loop and yields an empty result, which also avoids dividing by a
    // zero chunk size.
    if (total > 0) cipher.reserve(std::size_t((total + chunkSize - 1) / chunkSize * blockSize));
    for (long offset = 0; offset < total; offset += chunkSize) {
        const long length = std::min(chunkSize, total - offset);
        const std::size_t at = cipher.size();
        cipher.resize(at + std::size_t(blockSize), 0);
        // Passes in the room available for this block; it is set anew for each chunk because the
        // call receives its address.
        std::size_t written = std::size_t(blockSize);
        const auto status = reference.encrypt(padding, plain.data() + offset, std::size_t(length),
                                              cipher.data() + at, &written);
        // The error carries the byte offset in the plaintext, not the chunk number: a failing
        // second chunk of 245 reports 245.
        if (status != security::status::success) throw TarvoRSAError::chunkEncryptFailed(offset);
    }
    return std::make_shared<EncryptedMessage>(std::move(cipher));
}

std::shared_ptr<Signature> ClearMessage::signedWith(const PrivateKey& key,
                                                    Signature::DigestType digestType) const {
    // A digest type from outside the five is refused here, never handed to the platform.
    if (!Signature::isKnown(digestType)) throw TarvoRSAError::signatureCreateFailed(security::status::param);
    const foundation::Data hash = digest(digestType);
    const auto& reference = *key.reference();
    const long blockSize = long(reference.blockSize());
    // PKCS#1 v1.5 needs at least 11 bytes around its content. A 64-byte block therefore leaves 53,
    // which takes a 32-byte digest but refuses a 64-byte one before the key is used.
    const long limit = blockSize - 11;
    if (long(hash.size()) > limit) throw TarvoRSAError::invalidDigestSize(long(hash.size()), limit);

    foundation::Data signature(std::size_t(blockSize), 0);
    std::size_t written = signature.size();
    const auto status = reference.rawSign(Signature::padding(digestType), hash.data(), hash.size(),
                                          signature.data(), &written);
    if (status != security::status::success) throw TarvoRSAError::signatureCreateFailed(status);
    return std::make_shared<Signature>(std::move(signature));
}

bool ClearMessage::verify(const PublicKey& key, const Signature& signature,
                          Signature::DigestType digestType) const {
    if (!Signature::isKnown(digestType)) throw TarvoRSAError::signatureVerifyFailed(security::status::param);
    const foundation::Data hash = digest(digestType);
    const auto& bytes = signature.data();
    const auto status = key.reference()->rawVerify(Signature::padding(digestType), hash.data(), hash.size(),
                                                   bytes.data(), bytes.size());
    if (status == security::status::success) return true;
    // Only this status means a mismatch. Any other failure throws, so callers can tell a wrong
    // signature from a check that could not be carried out.
    if (status == security::status::cryptoFailed) return false;
    throw TarvoRSAError::signatureVerifyFailed(status);
}

foundation::Data ClearMessage::digest(Signature::DigestType digestType) const {
    // Hashes the stored bytes, so text made with a different encoding can give a different digest.
    return security::digest(Signature::algorithm(digestType), data());
}

}  // namespace tarvo
