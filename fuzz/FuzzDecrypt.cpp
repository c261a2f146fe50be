// Decryption of arbitrary ciphertext with one fixed private key, and ClearMessage from Base64.
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rsa.h>

#include <memory>

#include "fuzz/FuzzSupport.h"
#include "tarvo/rsa/ClearMessage.h"
#include "tarvo/rsa/EncryptedMessage.h"
#include "tarvo/rsa/PrivateKey.h"

namespace {

// A small key made once: fuzzing wants many runs, not strong keys.
std::shared_ptr<tarvo::PrivateKey> fixedKey() {
    // The lambda runs once per process, on the first input. The key is random, so it stays the
    // same for all inputs of one run but differs in the next.
    static const auto key = [] {
        EVP_PKEY* pkey = EVP_RSA_gen(1024);
        BIO* bio = BIO_new(BIO_s_mem());
        PEM_write_bio_PrivateKey_traditional(bio, pkey, nullptr, nullptr, 0, nullptr, nullptr);
        char* pem = nullptr;
        // pem now points into the BIO's own buffer, which has no terminating NUL. The string must
        // therefore be built from the length, and before BIO_free releases that buffer.
        const long length = BIO_get_mem_data(bio, &pem);
        auto made = tarvo::PrivateKey::fromPemEncoded(std::string(pem, static_cast<std::size_t>(length)));
        BIO_free(bio);
        EVP_PKEY_free(pkey);
        return made;
    }();
    return key;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto key = fixedKey();
    // Each attempt has its own expectingOnly, so a rejected ciphertext here does not keep the
    // later ones from running.
    tarvo::fuzz::expectingOnly([&] {
        tarvo::EncryptedMessage(tarvo::fuzz::bytes(data, size)).decrypted(*key, tarvo::padding::PKCS1);
    });
    tarvo::fuzz::expectingOnly([&] {
        tarvo::EncryptedMessage::fromBase64Encoded(tarvo::fuzz::text(data, size))
            ->decrypted(*key, tarvo::padding::OAEP);
    });
    tarvo::fuzz::expectingOnly(
        [&] { tarvo::ClearMessage::fromBase64Encoded(tarvo::fuzz::text(data, size)); });
    return 0;
}
