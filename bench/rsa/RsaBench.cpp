// Loading the order's PEM public key and encrypting the three card fields, as the checkout does,
// against the same work written directly with OpenSSL's EVP calls.
#include <benchmark/benchmark.h>
#include <openssl/bio.h>
#include <openssl/decoder.h>
#include <openssl/encoder.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rsa.h>

#include <array>
#include <stdexcept>
#include <string>

#include "tarvo/rsa/ClearMessage.h"
#include "tarvo/rsa/EncryptedMessage.h"
#include "tarvo/rsa/PublicKey.h"

namespace {

const std::array<std::string, 3> kFields = {"4111111111111111", "12/29", "123"};

const std::string& orderPem() {
    static const std::string pem = [] {
        EVP_PKEY* pkey = EVP_RSA_gen(2048);
        OSSL_ENCODER_CTX* ctx =
            OSSL_ENCODER_CTX_new_for_pkey(pkey, EVP_PKEY_PUBLIC_KEY, "PEM", "SubjectPublicKeyInfo", nullptr);
        unsigned char* out = nullptr;
        std::size_t length = 0;
        if (!ctx || OSSL_ENCODER_to_data(ctx, &out, &length) != 1) throw std::runtime_error("no PEM");
        std::string text(reinterpret_cast<char*>(out), length);
        OPENSSL_free(out);
        OSSL_ENCODER_CTX_free(ctx);
        EVP_PKEY_free(pkey);
        return text;
    }();
    return pem;
}

void libraryPath(benchmark::State& state) {
    const std::string& pem = orderPem();
    for (auto _ : state) {
        auto key = tarvo::PublicKey::fromPemEncoded(pem);
        for (const auto& field : kFields) {
            auto base64 = tarvo::ClearMessage(field, tarvo::foundation::StringEncoding::utf8)
                              .encrypted(*key, tarvo::padding::PKCS1)
                              ->base64String();
            benchmark::DoNotOptimize(base64);
        }
    }
}

void plainOpenSsl(benchmark::State& state) {
    const std::string& pem = orderPem();
    for (auto _ : state) {
        BIO* bio = BIO_new_mem_buf(pem.data(), int(pem.size()));
        EVP_PKEY* pkey = PEM_read_bio_PUBKEY(bio, nullptr, nullptr, nullptr);
        BIO_free(bio);
        if (!pkey) state.SkipWithError("no key");
        for (const auto& field : kFields) {
            EVP_PKEY_CTX* ctx = EVP_PKEY_CTX_new_from_pkey(nullptr, pkey, nullptr);
            unsigned char cipher[256];
            std::size_t length = sizeof cipher;
            if (EVP_PKEY_encrypt_init(ctx) != 1 ||
                EVP_PKEY_CTX_set_rsa_padding(ctx, RSA_PKCS1_PADDING) != 1 ||
                EVP_PKEY_encrypt(ctx, cipher, &length, reinterpret_cast<const unsigned char*>(field.data()),
                                 field.size()) != 1)
                state.SkipWithError("encrypt failed");
            EVP_PKEY_CTX_free(ctx);
            std::string base64(4 * ((length + 2) / 3), '\0');
            EVP_EncodeBlock(reinterpret_cast<unsigned char*>(base64.data()), cipher, int(length));
            benchmark::DoNotOptimize(base64);
        }
        EVP_PKEY_free(pkey);
    }
}

// The quickest plain load: a decoder told exactly what the text holds.
EVP_PKEY* decodeScoped(const std::string& pem) {
    EVP_PKEY* pkey = nullptr;
    OSSL_DECODER_CTX* ctx = OSSL_DECODER_CTX_new_for_pkey(&pkey, "PEM", "SubjectPublicKeyInfo", "RSA",
                                                          EVP_PKEY_PUBLIC_KEY, nullptr, nullptr);
    const auto* bytes = reinterpret_cast<const unsigned char*>(pem.data());
    std::size_t length = pem.size();
    OSSL_DECODER_from_data(ctx, &bytes, &length);
    OSSL_DECODER_CTX_free(ctx);
    return pkey;
}

std::string encryptField(EVP_PKEY* pkey, const std::string& field) {
    EVP_PKEY_CTX* ctx = EVP_PKEY_CTX_new_from_pkey(nullptr, pkey, nullptr);
    unsigned char cipher[256];
    std::size_t length = sizeof cipher;
    if (EVP_PKEY_encrypt_init(ctx) != 1 || EVP_PKEY_CTX_set_rsa_padding(ctx, RSA_PKCS1_PADDING) != 1 ||
        EVP_PKEY_encrypt(ctx, cipher, &length, reinterpret_cast<const unsigned char*>(field.data()),
                         field.size()) != 1)
        throw std::runtime_error("encrypt failed");
    EVP_PKEY_CTX_free(ctx);
    std::string base64(4 * ((length + 2) / 3), '\0');
    EVP_EncodeBlock(reinterpret_cast<unsigned char*>(base64.data()), cipher, int(length));
    return base64;
}

void plainOpenSslScopedDecoder(benchmark::State& state) {
    const std::string& pem = orderPem();
    for (auto _ : state) {
        EVP_PKEY* pkey = decodeScoped(pem);
        for (const auto& field : kFields) benchmark::DoNotOptimize(encryptField(pkey, field));
        EVP_PKEY_free(pkey);
    }
}

// The encryption alone, with the key already loaded.
void libraryFieldsOnly(benchmark::State& state) {
    auto key = tarvo::PublicKey::fromPemEncoded(orderPem());
    for (auto _ : state) {
        for (const auto& field : kFields) {
            benchmark::DoNotOptimize(tarvo::ClearMessage(field, tarvo::foundation::StringEncoding::utf8)
                                         .encrypted(*key, tarvo::padding::PKCS1)
                                         ->base64String());
        }
    }
}

void plainFieldsOnly(benchmark::State& state) {
    EVP_PKEY* pkey = decodeScoped(orderPem());
    for (auto _ : state) {
        for (const auto& field : kFields) benchmark::DoNotOptimize(encryptField(pkey, field));
    }
    EVP_PKEY_free(pkey);
}

}  // namespace

BENCHMARK(libraryPath)->Name("PemKeyAndThreeCardFields/library")->Unit(benchmark::kMicrosecond);
BENCHMARK(plainOpenSsl)->Name("PemKeyAndThreeCardFields/plainOpenSSL")->Unit(benchmark::kMicrosecond);
BENCHMARK(plainOpenSslScopedDecoder)
    ->Name("PemKeyAndThreeCardFields/plainOpenSSLScopedDecoder")
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(libraryFieldsOnly)->Name("ThreeCardFields/library")->Unit(benchmark::kMicrosecond);
BENCHMARK(plainFieldsOnly)->Name("ThreeCardFields/plainOpenSSL")->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
