/*
 * Makes RSA keys with OpenSSL and writes each one out as PEM and DER, bare and wrapped, as input
 * and expected output for the tests. An accessor builds its key on the first call, describe
 * encodes it in all forms, and a function-local static keeps the result for the rest of the
 * process. Next to the keys stand a temporary folder tied to the life of its object, a line-ending
 * converter and one-call wrappers for OpenSSL decryption, encryption, signing and verification.
 * Key making, encryption and signing throw std::runtime_error when a checked step fails, while
 * decryption and verification answer false.
 */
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
#include <memory>
#include <stdexcept>
#include <system_error>

namespace tarvo::testing {

namespace {

// Owning handles, so a failed step (which throws) frees what was made before it.
template <class T, void (*Free)(T*)>
struct Deleter {
    // unique_ptr calls this only for a non-null pointer. The free function is part of the type, so
    // a handle stores no function pointer.
    void operator()(T* p) const { Free(p); }
};
template <class T, void (*Free)(T*)>
using Owned = std::unique_ptr<T, Deleter<T, Free>>;
using EncoderCtx = Owned<OSSL_ENCODER_CTX, OSSL_ENCODER_CTX_free>;
using PkeyCtx = Owned<EVP_PKEY_CTX, EVP_PKEY_CTX_free>;
using MdCtx = Owned<EVP_MD_CTX, EVP_MD_CTX_free>;
using Bignum = Owned<BIGNUM, BN_free>;
using BnCtx = Owned<BN_CTX, BN_CTX_free>;
using ParamBuild = Owned<OSSL_PARAM_BLD, OSSL_PARAM_BLD_free>;
using Params = Owned<OSSL_PARAM, OSSL_PARAM_free>;
using Pkey = Owned<EVP_PKEY, EVP_PKEY_free>;

// OPENSSL_free is a macro and cannot be a template argument, so Owned needs this real function.
void freeOpenssl(unsigned char* p) {
    OPENSSL_free(p);
}
using OpensslBytes = Owned<unsigned char, freeOpenssl>;

foundation::Data encode(EVP_PKEY* pkey, int selection, const char* format, const char* structure) {
    EncoderCtx ctx(OSSL_ENCODER_CTX_new_for_pkey(pkey, selection, format, structure, nullptr));
    // Null asks the encoder to allocate the buffer itself; it then belongs to the caller.
    unsigned char* raw = nullptr;
    std::size_t length = 0;
    if (!ctx || OSSL_ENCODER_to_data(ctx.get(), &raw, &length) != 1)
        throw std::runtime_error("encode failed");
    // Owned before the copy, so the buffer is freed even if the allocation of the result throws.
    OpensslBytes out(raw);
    return foundation::Data(out.get(), out.get() + length);
}

TestKeyPair describe(EVP_PKEY* pkey) {
    TestKeyPair pair;
    // Only borrowed here: describe neither frees the key nor adds a reference, so the caller
    // decides how long it lives.
    pair.pkey = pkey;
    pair.bits = EVP_PKEY_get_bits(pkey);
    // The selection says which half is written, the structure name says in which container. For
    // RSA, "type-specific" is the bare PKCS#1 form, while SubjectPublicKeyInfo and PrivateKeyInfo
    // are the wrapped X.509 and PKCS#8 forms.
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

// The key itself is kept for the whole run (TestKeyPair::pkey), once described.
TestKeyPair generated(unsigned bits) {
    Pkey pkey(EVP_RSA_gen(bits));
    if (!pkey) throw std::runtime_error("key generation failed");
    TestKeyPair pair = describe(pkey.get());
    // Let go only after describe has succeeded; had it thrown, the handle would still have freed
    // the key.
    pkey.release();
    return pair;
}

// OpenSSL will not generate keys this small, so build one from two 32-bit primes.
TestKeyPair tiny() {
    BnCtx bnCtx(BN_CTX_new());
    // The array owns all the numbers, so a throw halfway frees those already made. The short names
    // below are plain pointers into it.
    Bignum numbers[11];
    for (auto& number : numbers) {
        number.reset(BN_new());
        if (!number) throw std::runtime_error("tiny key failed");
    }
    BN_CTX* bn = bnCtx.get();
    BIGNUM *p = numbers[0].get(), *q = numbers[1].get(), *n = numbers[2].get(), *e = numbers[3].get(),
           *d = numbers[4].get(), *p1 = numbers[5].get(), *q1 = numbers[6].get(), *phi = numbers[7].get(),
           *dp = numbers[8].get(), *dq = numbers[9].get(), *qinv = numbers[10].get();
    if (!bn) throw std::runtime_error("tiny key failed");
    // Must be set before the loop, whose condition inverts it.
    BN_set_word(e, 65537);
    // Draws new primes until three things hold. They differ, as (p - 1)(q - 1) is wrong for equal
    // primes; the product has 64 bits, as two 32-bit numbers can also give 63; and e has an
    // inverse modulo phi. That last test also stores d, so on leaving the loop d belongs to the
    // final p and q.
    do {
        BN_generate_prime_ex(p, 32, 0, nullptr, nullptr, nullptr);
        BN_generate_prime_ex(q, 32, 0, nullptr, nullptr, nullptr);
        BN_mul(n, p, q, bn);
        BN_sub(p1, p, BN_value_one());
        BN_sub(q1, q, BN_value_one());
        BN_mul(phi, p1, q1, bn);
    } while (BN_cmp(p, q) == 0 || BN_num_bits(n) != 64 || !BN_mod_inverse(d, e, phi, bn));
    // Values for the Chinese remainder shortcut. With p = 11, q = 5 and e = 3, phi is 40 and d is
    // 27, so dp = 27 mod 10 = 7, dq = 27 mod 4 = 3 and qinv = 9, since 5 * 9 = 45 leaves 1 modulo
    // 11.
    BN_mod(dp, d, p1, bn);
    BN_mod(dq, d, q1, bn);
    BN_mod_inverse(qinv, q, p, bn);

    ParamBuild builder(OSSL_PARAM_BLD_new());
    if (!builder) throw std::runtime_error("tiny key failed");
    OSSL_PARAM_BLD* build = builder.get();
    // The numbers must stay alive until OSSL_PARAM_BLD_to_param has run. The pairing matters as
    // well: factor and exponent 1 belong to p, 2 to q, and the coefficient is the inverse of q
    // modulo p, so p and q cannot be swapped alone.
    OSSL_PARAM_BLD_push_BN(build, OSSL_PKEY_PARAM_RSA_N, n);
    OSSL_PARAM_BLD_push_BN(build, OSSL_PKEY_PARAM_RSA_E, e);
    OSSL_PARAM_BLD_push_BN(build, OSSL_PKEY_PARAM_RSA_D, d);
    OSSL_PARAM_BLD_push_BN(build, OSSL_PKEY_PARAM_RSA_FACTOR1, p);
    OSSL_PARAM_BLD_push_BN(build, OSSL_PKEY_PARAM_RSA_FACTOR2, q);
    OSSL_PARAM_BLD_push_BN(build, OSSL_PKEY_PARAM_RSA_EXPONENT1, dp);
    OSSL_PARAM_BLD_push_BN(build, OSSL_PKEY_PARAM_RSA_EXPONENT2, dq);
    OSSL_PARAM_BLD_push_BN(build, OSSL_PKEY_PARAM_RSA_COEFFICIENT1, qinv);
    Params params(OSSL_PARAM_BLD_to_param(build));
    PkeyCtx ctx(EVP_PKEY_CTX_new_from_name(nullptr, "RSA", nullptr));
    EVP_PKEY* raw = nullptr;
    if (!params || !ctx || EVP_PKEY_fromdata_init(ctx.get()) != 1 ||
        EVP_PKEY_fromdata(ctx.get(), &raw, EVP_PKEY_KEYPAIR, params.get()) != 1)
        throw std::runtime_error("tiny key failed");
    Pkey pkey(raw);
    TestKeyPair pair = describe(pkey.get());
    pkey.release();
    return pair;
}

}  // namespace

const TestKeyPair& testKey2048() {
    // If making the key throws, the static stays unset and the next call tries again. First calls
    // from several threads wait for a single initialization.
    static const TestKeyPair pair = generated(2048);
    return pair;
}

// 512 bits mean 64-byte blocks, which leave 64 - 11 = 53 bytes of text under PKCS#1 v1.5 padding.
const TestKeyPair& testKey512() {
    static const TestKeyPair pair = generated(512);
    return pair;
}

const TestKeyPair& testKeyTiny() {
    static const TestKeyPair pair = tiny();
    return pair;
}

TemporaryBundle::TemporaryBundle() {
    std::string pattern = (std::filesystem::temp_directory_path() / "tarvo-bundle-XXXXXX").string();
    // mkdtemp creates the folder and overwrites the X characters in place, so the path is known
    // only after this call.
    if (!mkdtemp(pattern.data())) throw std::runtime_error("no temporary folder");
    path_ = pattern;
}

TemporaryBundle::~TemporaryBundle() {
    std::error_code ec;
    // The error_code overload reports file system errors without throwing; an exception leaving a
    // destructor would end the program.
    std::filesystem::remove_all(path_, ec);
}

void TemporaryBundle::write(const std::string& file, const std::string& bytes) const {
    // The temporary stream is closed at the end of the statement, so the file can be read right
    // away. Binary mode keeps line endings as given.
    std::ofstream(path_ + "/" + file, std::ios::binary) << bytes;
}

std::string withCrlf(const std::string& text) {
    std::string out;
    for (char c : text) {
        // Expects bare line feeds: "a\nb" becomes "a\r\nb", but an existing "\r\n" would become
        // "\r\r\n".
        if (c == '\n') out += '\r';
        out += c;
    }
    return out;
}

bool opensslDecrypt(EVP_PKEY* pkey, int padding, const foundation::Data& block, foundation::Data& plain) {
    PkeyCtx owned(EVP_PKEY_CTX_new_from_pkey(nullptr, pkey, nullptr));
    EVP_PKEY_CTX* ctx = owned.get();
    bool ok = ctx && EVP_PKEY_decrypt_init(ctx) == 1 && EVP_PKEY_CTX_set_rsa_padding(ctx, padding) == 1;
    // The OAEP digest can be set only once OAEP padding is chosen, hence the order and the
    // condition.
    if (ok && padding == RSA_PKCS1_OAEP_PADDING) ok = EVP_PKEY_CTX_set_rsa_oaep_md(ctx, EVP_sha1()) == 1;
    std::size_t length = 0;
    // With a null output the call only reports how much room is needed. The real call then sets
    // length to the true size, which can be smaller, and the buffer is cut to it, or emptied on
    // failure.
    ok = ok && EVP_PKEY_decrypt(ctx, nullptr, &length, block.data(), block.size()) == 1;
    plain.assign(length, 0);
    ok = ok && EVP_PKEY_decrypt(ctx, plain.data(), &length, block.data(), block.size()) == 1;
    plain.resize(ok ? length : 0);
    return ok;
}

foundation::Data opensslEncryptPkcs1(EVP_PKEY* pkey, const foundation::Data& plain) {
    PkeyCtx owned(EVP_PKEY_CTX_new_from_pkey(nullptr, pkey, nullptr));
    EVP_PKEY_CTX* ctx = owned.get();
    std::size_t length = 0;
    if (!ctx || EVP_PKEY_encrypt_init(ctx) != 1 ||
        EVP_PKEY_CTX_set_rsa_padding(ctx, RSA_PKCS1_PADDING) != 1 ||
        EVP_PKEY_encrypt(ctx, nullptr, &length, plain.data(), plain.size()) != 1)
        throw std::runtime_error("encrypt failed");
    foundation::Data out(length);
    if (EVP_PKEY_encrypt(ctx, out.data(), &length, plain.data(), plain.size()) != 1)
        throw std::runtime_error("encrypt failed");
    out.resize(length);
    return out;
}

foundation::Data opensslSign(EVP_PKEY* pkey, const char* digestName, const foundation::Data& message) {
    MdCtx owned(EVP_MD_CTX_new());
    EVP_MD_CTX* ctx = owned.get();
    std::size_t length = 0;
    // Takes the message, not its digest, as OpenSSL does the hashing. No padding is set, so RSA
    // uses its default, PKCS#1 v1.5.
    if (!ctx || EVP_DigestSignInit_ex(ctx, nullptr, digestName, nullptr, nullptr, pkey, nullptr) != 1 ||
        EVP_DigestSign(ctx, nullptr, &length, message.data(), message.size()) != 1)
        throw std::runtime_error("sign failed");
    foundation::Data out(length);
    if (EVP_DigestSign(ctx, out.data(), &length, message.data(), message.size()) != 1)
        throw std::runtime_error("sign failed");
    out.resize(length);
    return out;
}

bool opensslVerify(EVP_PKEY* pkey, const char* digestName, const foundation::Data& message,
                   const foundation::Data& signature) {
    MdCtx owned(EVP_MD_CTX_new());
    EVP_MD_CTX* ctx = owned.get();
    // Compared with 1 because OpenSSL may return negative values for errors, which a bare
    // condition would take as true. A mismatch and a failed setup both give false.
    const bool ok =
        ctx && EVP_DigestVerifyInit_ex(ctx, nullptr, digestName, nullptr, nullptr, pkey, nullptr) == 1 &&
        EVP_DigestVerify(ctx, signature.data(), signature.size(), message.data(), message.size()) == 1;
    return ok;
}

}  // namespace tarvo::testing
