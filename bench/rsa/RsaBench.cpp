// Loading the order's PEM public key and encrypting the three card fields, as the checkout does,
// against the same work written directly with OpenSSL 3 the quickest way: the armour stripped by hand
// and the DER read by the direct reader (or a decoder context made once and reused), one encryption
// context for the three fields. The generic PEM reader, which builds a decoder chain on every call, is
// kept as a named figure of its own, not as the baseline.
#include <benchmark/benchmark.h>
#include <openssl/asn1.h>
#include <openssl/bio.h>
#include <openssl/decoder.h>
#include <openssl/encoder.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rsa.h>
#include <openssl/x509.h>

#include <array>
#include <memory>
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

struct PkeyFree {
    void operator()(EVP_PKEY* pkey) const { EVP_PKEY_free(pkey); }
};
using Pkey = std::unique_ptr<EVP_PKEY, PkeyFree>;

// The Base64 between the armour lines, decoded: what PEM_read would do without its decoder chain.
std::string pemBody(const std::string& pem) {
    std::string base64;
    base64.reserve(pem.size());
    std::size_t start = 0;
    while (start < pem.size()) {
        std::size_t end = pem.find('\n', start);
        if (end == std::string::npos) end = pem.size();
        if (pem.compare(start, 5, "-----") != 0) base64.append(pem, start, end - start);
        start = end + 1;
    }
    std::string der(base64.size() / 4 * 3, '\0');
    const int length =
        EVP_DecodeBlock(reinterpret_cast<unsigned char*>(der.data()),
                        reinterpret_cast<const unsigned char*>(base64.data()), int(base64.size()));
    if (length < 0) throw std::runtime_error("bad base64");
    std::size_t padding = 0;
    while (!base64.empty() && base64[base64.size() - 1 - padding] == '=') ++padding;
    der.resize(std::size_t(length) - padding);
    return der;
}

// The three fields with one context, each to Base64.
void encryptFieldsOneContext(EVP_PKEY* pkey, benchmark::State& state) {
    EVP_PKEY_CTX* ctx = EVP_PKEY_CTX_new_from_pkey(nullptr, pkey, nullptr);
    if (!ctx || EVP_PKEY_encrypt_init(ctx) != 1 || EVP_PKEY_CTX_set_rsa_padding(ctx, RSA_PKCS1_PADDING) != 1)
        state.SkipWithError("no context");
    for (const auto& field : kFields) {
        unsigned char cipher[512];
        std::size_t length = sizeof cipher;
        if (EVP_PKEY_encrypt(ctx, cipher, &length, reinterpret_cast<const unsigned char*>(field.data()),
                             field.size()) != 1)
            state.SkipWithError("encrypt failed");
        std::string base64(4 * ((length + 2) / 3), '\0');
        EVP_EncodeBlock(reinterpret_cast<unsigned char*>(base64.data()), cipher, int(length));
        benchmark::DoNotOptimize(base64);
    }
    EVP_PKEY_CTX_free(ctx);
}

// The RSAPublicKey inside a SubjectPublicKeyInfo, found with OpenSSL's own DER header reader: the
// outer sequence, past the algorithm identifier, into the bit string after its unused-bits byte.
bool innerPkcs1(const unsigned char*& bytes, long& length) {
    long size = 0;
    int tag = 0, cls = 0;
    const unsigned char* p = bytes;
    const unsigned char* end = bytes + length;
    if (ASN1_get_object(&p, &size, &tag, &cls, end - p) & 0x80 || tag != V_ASN1_SEQUENCE) return false;
    if (ASN1_get_object(&p, &size, &tag, &cls, end - p) & 0x80 || tag != V_ASN1_SEQUENCE) return false;
    p += size;
    if (ASN1_get_object(&p, &size, &tag, &cls, end - p) & 0x80 || tag != V_ASN1_BIT_STRING || size < 1)
        return false;
    bytes = p + 1;
    length = size - 1;
    return true;
}

// The fair baseline, the same work as the library: own armour strip, the outer structure skipped, the
// direct PKCS#1 reader, one context for the three fields.
void plainOpenSslDirectReader(benchmark::State& state) {
    const std::string& pem = orderPem();
    for (auto _ : state) {
        const std::string der = pemBody(pem);
        const auto* bytes = reinterpret_cast<const unsigned char*>(der.data());
        long length = long(der.size());
        if (!innerPkcs1(bytes, length)) state.SkipWithError("not a SubjectPublicKeyInfo");
        Pkey pkey(d2i_PublicKey(EVP_PKEY_RSA, nullptr, &bytes, length));
        if (!pkey) state.SkipWithError("no key");
        encryptFieldsOneContext(pkey.get(), state);
    }
}

// The SubjectPublicKeyInfo reader of OpenSSL 3 (it goes through a decoder as well).
void plainOpenSslSpkiReader(benchmark::State& state) {
    const std::string& pem = orderPem();
    for (auto _ : state) {
        const std::string der = pemBody(pem);
        const auto* bytes = reinterpret_cast<const unsigned char*>(der.data());
        Pkey pkey(d2i_PUBKEY(nullptr, &bytes, long(der.size())));
        if (!pkey) state.SkipWithError("no key");
        encryptFieldsOneContext(pkey.get(), state);
    }
}

// The other fair way: a decoder context told what the text holds, made once and reused per key.
void plainOpenSslReusedDecoder(benchmark::State& state) {
    const std::string& pem = orderPem();
    EVP_PKEY* decoded = nullptr;
    OSSL_DECODER_CTX* decoder = OSSL_DECODER_CTX_new_for_pkey(&decoded, "PEM", "SubjectPublicKeyInfo", "RSA",
                                                              EVP_PKEY_PUBLIC_KEY, nullptr, nullptr);
    for (auto _ : state) {
        decoded = nullptr;
        const auto* bytes = reinterpret_cast<const unsigned char*>(pem.data());
        std::size_t length = pem.size();
        if (OSSL_DECODER_from_data(decoder, &bytes, &length) != 1 || !decoded) state.SkipWithError("no key");
        Pkey pkey(decoded);
        encryptFieldsOneContext(pkey.get(), state);
    }
    OSSL_DECODER_CTX_free(decoder);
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

// The fair baseline of the encryption alone: one context for the three fields.
void plainFieldsOnly(benchmark::State& state) {
    EVP_PKEY* pkey = decodeScoped(orderPem());
    for (auto _ : state) encryptFieldsOneContext(pkey, state);
    EVP_PKEY_free(pkey);
}

}  // namespace

BENCHMARK(libraryPath)->Name("PemKeyAndThreeCardFields/library")->Unit(benchmark::kMicrosecond);
BENCHMARK(plainOpenSslDirectReader)
    ->Name("PemKeyAndThreeCardFields/plainOpenSSL")
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(plainOpenSslSpkiReader)
    ->Name("PemKeyAndThreeCardFields/plainOpenSSLSpkiReader")
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(plainOpenSslReusedDecoder)
    ->Name("PemKeyAndThreeCardFields/plainOpenSSLReusedDecoder")
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(plainOpenSslScopedDecoder)
    ->Name("PemKeyAndThreeCardFields/plainOpenSSLDecoderPerKey")
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(plainOpenSsl)
    ->Name("PemKeyAndThreeCardFields/plainOpenSSLGenericPemReader")
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(libraryFieldsOnly)->Name("ThreeCardFields/library")->Unit(benchmark::kMicrosecond);
BENCHMARK(plainFieldsOnly)->Name("ThreeCardFields/plainOpenSSL")->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
