#include "TestKeys.h"

#include <openssl/bn.h>
#include <openssl/core_names.h>
#include <openssl/encoder.h>
#include <openssl/evp.h>
#include <openssl/param_build.h>
#include <openssl/rsa.h>

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <system_error>

namespace tarvo::testing {

namespace {

foundation::Data encode(EVP_PKEY* pkey, int selection, const char* format, const char* structure) {
    OSSL_ENCODER_CTX* ctx = OSSL_ENCODER_CTX_new_for_pkey(pkey, selection, format, structure, nullptr);
    unsigned char* out = nullptr;
    std::size_t length = 0;
    if (!ctx || OSSL_ENCODER_to_data(ctx, &out, &length) != 1) throw std::runtime_error("encode failed");
    OSSL_ENCODER_CTX_free(ctx);
    foundation::Data bytes(out, out + length);
    OPENSSL_free(out);
    return bytes;
}

TestKeyPair describe(EVP_PKEY* pkey) {
    TestKeyPair pair;
    pair.pkey = pkey;
    pair.bits = EVP_PKEY_get_bits(pkey);
    const int pub = EVP_PKEY_PUBLIC_KEY;
    const int priv = EVP_PKEY_KEYPAIR;
    pair.publicPkcs1Pem = foundation::stringFromData(encode(pkey, pub, "PEM", "type-specific"));
    pair.publicX509Pem = foundation::stringFromData(encode(pkey, pub, "PEM", "SubjectPublicKeyInfo"));
    pair.privatePkcs1Pem = foundation::stringFromData(encode(pkey, priv, "PEM", "type-specific"));
    pair.privatePkcs8Pem = foundation::stringFromData(encode(pkey, priv, "PEM", "PrivateKeyInfo"));
    pair.publicPkcs1Der = encode(pkey, pub, "DER", "type-specific");
    pair.publicX509Der = encode(pkey, pub, "DER", "SubjectPublicKeyInfo");
    pair.privatePkcs1Der = encode(pkey, priv, "DER", "type-specific");
    pair.privatePkcs8Der = encode(pkey, priv, "DER", "PrivateKeyInfo");
    return pair;
}

TestKeyPair generated(unsigned bits) {
    EVP_PKEY* pkey = EVP_RSA_gen(bits);
    if (!pkey) throw std::runtime_error("key generation failed");
    return describe(pkey);
}

// OpenSSL will not generate keys this small, so build one from two 32-bit primes.
TestKeyPair tiny() {
    BN_CTX* bn = BN_CTX_new();
    BIGNUM *p = BN_new(), *q = BN_new(), *n = BN_new(), *e = BN_new(), *d = BN_new();
    BIGNUM *p1 = BN_new(), *q1 = BN_new(), *phi = BN_new(), *dp = BN_new(), *dq = BN_new(), *qinv = BN_new();
    BN_set_word(e, 65537);
    do {
        BN_generate_prime_ex(p, 32, 0, nullptr, nullptr, nullptr);
        BN_generate_prime_ex(q, 32, 0, nullptr, nullptr, nullptr);
        BN_mul(n, p, q, bn);
        BN_sub(p1, p, BN_value_one());
        BN_sub(q1, q, BN_value_one());
        BN_mul(phi, p1, q1, bn);
    } while (BN_cmp(p, q) == 0 || BN_num_bits(n) != 64 || !BN_mod_inverse(d, e, phi, bn));
    BN_mod(dp, d, p1, bn);
    BN_mod(dq, d, q1, bn);
    BN_mod_inverse(qinv, q, p, bn);

    OSSL_PARAM_BLD* build = OSSL_PARAM_BLD_new();
    OSSL_PARAM_BLD_push_BN(build, OSSL_PKEY_PARAM_RSA_N, n);
    OSSL_PARAM_BLD_push_BN(build, OSSL_PKEY_PARAM_RSA_E, e);
    OSSL_PARAM_BLD_push_BN(build, OSSL_PKEY_PARAM_RSA_D, d);
    OSSL_PARAM_BLD_push_BN(build, OSSL_PKEY_PARAM_RSA_FACTOR1, p);
    OSSL_PARAM_BLD_push_BN(build, OSSL_PKEY_PARAM_RSA_FACTOR2, q);
    OSSL_PARAM_BLD_push_BN(build, OSSL_PKEY_PARAM_RSA_EXPONENT1, dp);
    OSSL_PARAM_BLD_push_BN(build, OSSL_PKEY_PARAM_RSA_EXPONENT2, dq);
    OSSL_PARAM_BLD_push_BN(build, OSSL_PKEY_PARAM_RSA_COEFFICIENT1, qinv);
    OSSL_PARAM* params = OSSL_PARAM_BLD_to_param(build);
    EVP_PKEY_CTX* ctx = EVP_PKEY_CTX_new_from_name(nullptr, "RSA", nullptr);
    EVP_PKEY* pkey = nullptr;
    if (EVP_PKEY_fromdata_init(ctx) != 1 || EVP_PKEY_fromdata(ctx, &pkey, EVP_PKEY_KEYPAIR, params) != 1)
        throw std::runtime_error("tiny key failed");
    EVP_PKEY_CTX_free(ctx);
    OSSL_PARAM_free(params);
    OSSL_PARAM_BLD_free(build);
    for (BIGNUM* b : {p, q, n, e, d, p1, q1, phi, dp, dq, qinv}) BN_free(b);
    BN_CTX_free(bn);
    return describe(pkey);
}

}  // namespace

const TestKeyPair& testKey2048() {
    static const TestKeyPair pair = generated(2048);
    return pair;
}

const TestKeyPair& testKey512() {
    static const TestKeyPair pair = generated(512);
    return pair;
}

const TestKeyPair& testKeyTiny() {
    static const TestKeyPair pair = tiny();
    return pair;
}

TemporaryBundle::TemporaryBundle() {
    char pattern[] = "/tmp/tarvo-bundle-XXXXXX";
    if (!mkdtemp(pattern)) throw std::runtime_error("no temporary folder");
    path_ = pattern;
}

TemporaryBundle::~TemporaryBundle() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
}

void TemporaryBundle::write(const std::string& file, const std::string& bytes) const {
    std::ofstream(path_ + "/" + file, std::ios::binary) << bytes;
}

std::string withCrlf(const std::string& text) {
    std::string out;
    for (char c : text) {
        if (c == '\n') out += '\r';
        out += c;
    }
    return out;
}

bool opensslDecrypt(EVP_PKEY* pkey, int padding, const foundation::Data& block, foundation::Data& plain) {
    EVP_PKEY_CTX* ctx = EVP_PKEY_CTX_new_from_pkey(nullptr, pkey, nullptr);
    bool ok = EVP_PKEY_decrypt_init(ctx) == 1 && EVP_PKEY_CTX_set_rsa_padding(ctx, padding) == 1;
    if (ok && padding == RSA_PKCS1_OAEP_PADDING) ok = EVP_PKEY_CTX_set_rsa_oaep_md(ctx, EVP_sha1()) == 1;
    std::size_t length = 0;
    ok = ok && EVP_PKEY_decrypt(ctx, nullptr, &length, block.data(), block.size()) == 1;
    plain.assign(length, 0);
    ok = ok && EVP_PKEY_decrypt(ctx, plain.data(), &length, block.data(), block.size()) == 1;
    plain.resize(ok ? length : 0);
    EVP_PKEY_CTX_free(ctx);
    return ok;
}

foundation::Data opensslEncryptPkcs1(EVP_PKEY* pkey, const foundation::Data& plain) {
    EVP_PKEY_CTX* ctx = EVP_PKEY_CTX_new_from_pkey(nullptr, pkey, nullptr);
    std::size_t length = 0;
    if (EVP_PKEY_encrypt_init(ctx) != 1 || EVP_PKEY_CTX_set_rsa_padding(ctx, RSA_PKCS1_PADDING) != 1 ||
        EVP_PKEY_encrypt(ctx, nullptr, &length, plain.data(), plain.size()) != 1)
        throw std::runtime_error("encrypt failed");
    foundation::Data out(length);
    if (EVP_PKEY_encrypt(ctx, out.data(), &length, plain.data(), plain.size()) != 1)
        throw std::runtime_error("encrypt failed");
    EVP_PKEY_CTX_free(ctx);
    out.resize(length);
    return out;
}

foundation::Data opensslSign(EVP_PKEY* pkey, const char* digestName, const foundation::Data& message) {
    EVP_MD_CTX* ctx = EVP_MD_CTX_new();
    std::size_t length = 0;
    if (EVP_DigestSignInit_ex(ctx, nullptr, digestName, nullptr, nullptr, pkey, nullptr) != 1 ||
        EVP_DigestSign(ctx, nullptr, &length, message.data(), message.size()) != 1)
        throw std::runtime_error("sign failed");
    foundation::Data out(length);
    if (EVP_DigestSign(ctx, out.data(), &length, message.data(), message.size()) != 1)
        throw std::runtime_error("sign failed");
    EVP_MD_CTX_free(ctx);
    out.resize(length);
    return out;
}

bool opensslVerify(EVP_PKEY* pkey, const char* digestName, const foundation::Data& message,
                   const foundation::Data& signature) {
    EVP_MD_CTX* ctx = EVP_MD_CTX_new();
    const bool ok =
        EVP_DigestVerifyInit_ex(ctx, nullptr, digestName, nullptr, nullptr, pkey, nullptr) == 1 &&
        EVP_DigestVerify(ctx, signature.data(), signature.size(), message.data(), message.size()) == 1;
    EVP_MD_CTX_free(ctx);
    return ok;
}

}  // namespace tarvo::testing
