/*
 * Decrypts ciphertext block by block and joins the recovered pieces into a new clear message. One
 * buffer of block size is reused throughout, and the first failing block throws, so no partial
 * plaintext is returned.
 */
#include "tarvo/rsa/EncryptedMessage.h"

#include <algorithm>

#include "tarvo/rsa/ClearMessage.h"
#include "tarvo/rsa/PrivateKey.h"
#include "tarvo/rsa/TarvoRSAError.h"

namespace tarvo {

std::shared_ptr<ClearMessage> EncryptedMessage::decrypted(const PrivateKey& key, Padding padding) const {
    const auto& reference = *key.reference();
    const long blockSize = long(reference.blockSize());
    const foundation::Data& cipher = data();
    const long total = long(cipher.size());
    // The loop advances by the block size, so zero would never end; empty ciphertext skips the
    // loop and gives an empty message.
    if (total > 0 && blockSize <= 0) throw TarvoRSAError::chunkDecryptFailed(0);

    foundation::Data plain;
    plain.reserve(cipher.size());
    foundation::Data buffer(std::size_t(std::max(blockSize, 0L)));
    for (long offset = 0; offset < total; offset += blockSize) {
        const long length = std::min(blockSize, total - offset);  // a short last chunk goes as it is
        std::fill(buffer.begin(), buffer.end(), 0);
        // Reset to full capacity each round, since the previous call left its plaintext length
        // here.
        std::size_t written = buffer.size();
        const auto status =
            reference.decrypt(padding, cipher.data() + offset, std::size_t(length), buffer.data(), &written);
        if (status != security::status::success) throw TarvoRSAError::chunkDecryptFailed(offset);
        // Padding makes the plaintext shorter than the block, so only the written bytes are kept.
        plain.insert(plain.end(), buffer.begin(), buffer.begin() + long(written));
    }
    return std::make_shared<ClearMessage>(std::move(plain));
}

}  // namespace tarvo
