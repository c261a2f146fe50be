#include "tarvo/platform/security/SecKey.h"

#include <openssl/core_names.h>
#include <openssl/decoder.h>
#include <openssl/encoder.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/params.h>
#include <openssl/rsa.h>

#include <cstring>
#include <mutex>
#include <vector>

namespace tarvo::security {

namespace {

// OpenSSL 3.2 and later answer bad PKCS#1 v1.5 padding with a random plaintext unless told not to.
#ifdef OSSL_ASYM_CIPHER_PARAM_IMPLICIT_REJECTION
constexpr const char* kImplicitRejection = OSSL_ASYM_CIPHER_PARAM_IMPLICIT_REJECTION;
#else
constexpr const char* kImplicitRejection = "implicit-rejection";
#endif

struct CtxDeleter {
    void operator()(EVP_PKEY_CTX* ctx) const { EVP_PKEY_CTX_free(ctx); }
};
using Ctx = std::unique_ptr<EVP_PKEY_CTX, CtxDeleter>;

struct DecoderDeleter {
    void operator()(OSSL_DECODER_CTX* ctx) const { OSSL_DECODER_CTX_free(ctx); }
};
struct EncoderDeleter {
    void operator()(OSSL_ENCODER_CTX* ctx) const { OSSL_ENCODER_CTX_free(ctx); }
};

// Reads one DER tag and length at `pos`; false when they run past `end`.
bool readHeader(const std::uint8_t*& pos, const std::uint8_t* end, std::uint8_t& tag, std::size_t& length) {
    if (end - pos < 2) return false;
    tag = *pos++;
    std::uint8_t first = *pos++;
    if (!(first & 0x80)) {
        length = first;
    } else {
        const int count = first & 0x7F;
        if (count == 0 || count > 4 || end - pos < count) return false;
        length = 0;
        for (int k = 0; k < count; ++k) length = (length << 8) | *pos++;
    }
    return std::size_t(end - pos) >= length;
}

// PKCS#1 keys, public and private, are a sequence whose first two elements are integers; the X.509
// and PKCS#8 wrappers are not (a sequence comes first or second).
bool looksLikePkcs1(const foundation::Data& der) {
    const std::uint8_t* pos = der.data();
    const std::uint8_t* end = pos + der.size();
    std::uint8_t tag = 0;
    std::size_t length = 0;
    if (!readHeader(pos, end, tag, length) || tag != 0x30) return false;
    end = pos + length;
    for (int k = 0; k < 2; ++k) {
        if (!readHeader(pos, end, tag, length) || tag != 0x02) return false;
        pos += length;
    }
    return true;
}

PlatformError makeError(long code, std::string description) {
    return PlatformError{kSecurityErrorDomain, code, std::move(description)};
}

// Drops OpenSSL's queued errors and fills `error` when given: every refusal here is a bad argument.
void refuse(PlatformError* error, const char* description) {
    ERR_clear_error();
    if (error) *error = makeError(status::param, description);
}

// Bytes OpenSSL allocated, copied out and freed.
foundation::Data takeBytes(unsigned char* out, std::size_t length) {
    foundation::Data bytes(out, out + length);
    OPENSSL_free(out);
    return bytes;
}

// RSAPublicKey DER of an RSA key, whether OpenSSL holds it natively or through a provider.
std::optional<foundation::Data> publicPkcs1(EVP_PKEY* pkey) {
    unsigned char* out = nullptr;
    const int length = i2d_PublicKey(pkey, &out);
    if (length <= 0) {
        ERR_clear_error();
        return std::nullopt;
    }
    return takeBytes(out, std::size_t(length));
}

const EVP_MD* signatureDigest(Padding padding) {
    switch (padding) {
        case padding::PKCS1SHA1:
            return EVP_sha1();
        case padding::PKCS1SHA224:
            return EVP_sha224();
        case padding::PKCS1SHA256:
            return EVP_sha256();
        case padding::PKCS1SHA384:
            return EVP_sha384();
        case padding::PKCS1SHA512:
            return EVP_sha512();
        default:
            return nullptr;
    }
}

// Largest plaintext one block takes under `padding`; negative when none fits; nullopt when unknown.
std::optional<long> maxPlainLength(Padding padding, std::size_t blockSize) {
    const long b = long(blockSize);
    switch (padding) {
        case padding::none:
            return b;
        case padding::PKCS1:
            return b - 11;
        case padding::OAEP:
            return b - 42;
        default:
            return std::nullopt;
    }
}

int opensslPadding(Padding padding) {
    switch (padding) {
        case padding::none:
            return RSA_NO_PADDING;
        case padding::PKCS1:
            return RSA_PKCS1_PADDING;
        default:
            return RSA_PKCS1_OAEP_PADDING;
    }
}

// Sets the padding, and for OAEP SHA-1 with MGF1-SHA-1, on a context already initialised.
bool configurePadding(EVP_PKEY_CTX* ctx, Padding padding) {
    if (EVP_PKEY_CTX_set_rsa_padding(ctx, opensslPadding(padding)) != 1) return false;
    if (padding == padding::OAEP) {
        if (EVP_PKEY_CTX_set_rsa_oaep_md(ctx, EVP_sha1()) != 1) return false;
        if (EVP_PKEY_CTX_set_rsa_mgf1_md(ctx, EVP_sha1()) != 1) return false;
    }
    return true;
}

using InitFunction = int (*)(EVP_PKEY_CTX*);

// A context over `pkey` set up for one kind of operation; null when OpenSSL refuses.
Ctx cipherContext(EVP_PKEY* pkey, InitFunction init, Padding padding) {
    Ctx ctx(EVP_PKEY_CTX_new_from_pkey(nullptr, pkey, nullptr));
    if (!ctx || init(ctx.get()) != 1 || !configurePadding(ctx.get(), padding)) return nullptr;
    return ctx;
}

// PKCS#1 v1.5 over a digest of `md`; OpenSSL builds the DigestInfo.
Ctx signatureContext(EVP_PKEY* pkey, InitFunction init, const EVP_MD* md) {
    Ctx ctx = cipherContext(pkey, init, padding::PKCS1);
    if (!ctx || EVP_PKEY_CTX_set_signature_md(ctx.get(), md) != 1) return nullptr;
    return ctx;
}

Status fail(Status status) {
    ERR_clear_error();
    return status;
}

}  // namespace

const char* keyClassText(KeyClass keyClass) {
    return keyClass == KeyClass::publicKey ? kKeyClassPublic : kKeyClassPrivate;
}

std::shared_ptr<SecKey> SecKey::createWithData(const foundation::Data& der, KeyClass keyClass,
                                               int /*keySizeInBits*/, PlatformError* error) {
    const char* what = keyClass == KeyClass::publicKey ? "RSA public key creation from data failed"
                                                       : "RSA private key creation from data failed";
    if (!looksLikePkcs1(der)) {
        refuse(error, what);
        return nullptr;
    }
    if (keyClass == KeyClass::publicKey) {
        // The direct PKCS#1 reader: several times quicker than setting up a decoder chain, and the
        // checkout loads a public key for every order.
        const unsigned char* bytes = der.data();
        PkeyHandle pkey(d2i_PublicKey(EVP_PKEY_RSA, nullptr, &bytes, long(der.size())));
        if (!pkey) {
            refuse(error, what);
            return nullptr;
        }
        return wrap(std::move(pkey), keyClass);
    }
    const int selection = EVP_PKEY_KEYPAIR;
    EVP_PKEY* decoded = nullptr;
    std::unique_ptr<OSSL_DECODER_CTX, DecoderDeleter> decoder(
        OSSL_DECODER_CTX_new_for_pkey(&decoded, "DER", "type-specific", "RSA", selection, nullptr, nullptr));
    const unsigned char* bytes = der.data();
    std::size_t length = der.size();
    const bool ok = decoder && OSSL_DECODER_from_data(decoder.get(), &bytes, &length) == 1;
    PkeyHandle pkey(decoded);  // owned from here whatever the outcome
    if (!ok || !pkey) {
        refuse(error, what);
        return nullptr;
    }
    return wrap(std::move(pkey), keyClass);
}

std::shared_ptr<SecKey> SecKey::generateRSA(int bits) {
    PkeyHandle pkey(EVP_RSA_gen(static_cast<unsigned int>(bits)));
    if (!pkey) {
        ERR_clear_error();
        return nullptr;
    }
    return wrap(std::move(pkey), KeyClass::privateKey);
}

std::shared_ptr<SecKey> SecKey::fromEvpPkey(EVP_PKEY* pkey, KeyClass keyClass) {
    if (!pkey || EVP_PKEY_up_ref(pkey) != 1) return nullptr;
    return wrap(PkeyHandle(pkey), keyClass);
}

void SecKey::PkeyDeleter::operator()(EVP_PKEY* pkey) const {
    EVP_PKEY_free(pkey);
}

struct SecKey::EncryptionContext {
    std::mutex mutex;
    Ctx ctx;
    Padding padding = 0;
};

SecKey::SecKey(PkeyHandle pkey, KeyClass keyClass)
    : pkey_(std::move(pkey)), keyClass_(keyClass), encryption_(std::make_unique<EncryptionContext>()) {
    // Asked before every operation; the key never changes, so asked of OpenSSL once.
    rsa_ = pkey_ && EVP_PKEY_is_a(pkey_.get(), "RSA") == 1;
    const int size = rsa_ ? EVP_PKEY_get_size(pkey_.get()) : 0;
    blockSize_ = size > 0 ? std::size_t(size) : 0;
}

std::shared_ptr<SecKey> SecKey::wrap(PkeyHandle pkey, KeyClass keyClass) {
    // The handle keeps the key until the SecKey holds it, even when the allocation throws.
    return std::shared_ptr<SecKey>(new SecKey(std::move(pkey), keyClass));
}

SecKey::~SecKey() = default;

bool SecKey::isRSA() const {
    return rsa_;
}

std::shared_ptr<SecKey> SecKey::copyPublicKey() const {
    if (keyClass_ == KeyClass::publicKey) return fromEvpPkey(pkey_.get(), KeyClass::publicKey);
    if (!isRSA()) return nullptr;
    const auto der = publicPkcs1(pkey_.get());
    return der ? createWithData(*der, KeyClass::publicKey) : nullptr;
}

std::optional<KeyAttributes> SecKey::copyAttributes() const {
    KeyAttributes attributes;
    if (isRSA()) {
        attributes.keyType = kKeyTypeRSA;
    } else if (const char* name = EVP_PKEY_get0_type_name(pkey_.get())) {
        attributes.keyType = name;
    } else {
        return std::nullopt;
    }
    attributes.keyClass = keyClassText(keyClass_);
    attributes.sizeInBits = EVP_PKEY_get_bits(pkey_.get());
    return attributes;
}

std::optional<foundation::Data> SecKey::copyExternalRepresentation(PlatformError* error) const {
    if (!isRSA()) {
        refuse(error, "only RSA keys can be exported");
        return std::nullopt;
    }
    if (keyClass_ == KeyClass::publicKey) {
        auto der = publicPkcs1(pkey_.get());
        if (!der) refuse(error, "key export failed");
        return der;
    }
    std::unique_ptr<OSSL_ENCODER_CTX, EncoderDeleter> encoder(
        OSSL_ENCODER_CTX_new_for_pkey(pkey_.get(), EVP_PKEY_KEYPAIR, "DER", "type-specific", nullptr));
    unsigned char* out = nullptr;
    std::size_t length = 0;
    if (!encoder || OSSL_ENCODER_CTX_get_num_encoders(encoder.get()) == 0 ||
        OSSL_ENCODER_to_data(encoder.get(), &out, &length) != 1) {
        refuse(error, "key export failed");
        return std::nullopt;
    }
    return takeBytes(out, length);
}

std::size_t SecKey::blockSize() const {
    return blockSize_;
}

Status SecKey::encrypt(Padding padding, const std::uint8_t* plain, std::size_t plainLength,
                       std::uint8_t* cipher, std::size_t* cipherLength) const {
    if (!isRSA() || (!plain && plainLength) || !cipher || !cipherLength) return status::param;
    const std::size_t block = blockSize();
    const auto limit = maxPlainLength(padding, block);
    if (!limit || *limit < 0 || long(plainLength) > *limit || *cipherLength < block) return status::param;

    // Raw RSA takes exactly one block; a shorter input is a smaller number, so zeros go in front.
    std::vector<std::uint8_t> widened;
    if (padding == padding::none && plainLength < block) {
        widened.assign(block, 0);
        if (plainLength) std::memcpy(widened.data() + block - plainLength, plain, plainLength);
        plain = widened.data();
        plainLength = block;
    }
    static const std::uint8_t empty = 0;
    // The kept context when it is free and set up for this padding; else one of this call's own.
    std::unique_lock kept(encryption_->mutex, std::try_to_lock);
    Ctx own;
    EVP_PKEY_CTX* ctx = nullptr;
    if (kept.owns_lock()) {
        if (!encryption_->ctx || encryption_->padding != padding) {
            encryption_->ctx = cipherContext(pkey_.get(), EVP_PKEY_encrypt_init, padding);
            encryption_->padding = padding;
        }
        ctx = encryption_->ctx.get();
    } else {
        own = cipherContext(pkey_.get(), EVP_PKEY_encrypt_init, padding);
        ctx = own.get();
    }
    if (!ctx) return fail(status::param);
    std::size_t written = *cipherLength;
    if (EVP_PKEY_encrypt(ctx, cipher, &written, plainLength ? plain : &empty, plainLength) != 1) {
        if (kept.owns_lock()) encryption_->ctx.reset();  // a failed context is not trusted again
        return fail(status::param);
    }
    *cipherLength = written;
    return status::success;
}

Status SecKey::decrypt(Padding padding, const std::uint8_t* cipher, std::size_t cipherLength,
                       std::uint8_t* plain, std::size_t* plainLength) const {
    if (!isRSA() || keyClass_ != KeyClass::privateKey || !cipher || !plain || !plainLength)
        return status::param;
    const std::size_t block = blockSize();
    if (!maxPlainLength(padding, block) || cipherLength == 0 || cipherLength > block) return status::param;

    Ctx ctx = cipherContext(pkey_.get(), EVP_PKEY_decrypt_init, padding);
    if (!ctx) return fail(status::param);
    if (padding == padding::PKCS1) {
        // Bad padding must stay an error; never hand back a substitute plaintext.
        unsigned int implicitRejection = 0;
        OSSL_PARAM params[] = {OSSL_PARAM_construct_uint(kImplicitRejection, &implicitRejection),
                               OSSL_PARAM_construct_end()};
        if (EVP_PKEY_CTX_set_params(ctx.get(), params) != 1) return fail(status::param);
    }
    // OpenSSL wants room for a whole block whatever the plaintext turns out to be.
    std::vector<std::uint8_t> scratch;
    std::uint8_t* out = plain;
    std::size_t room = *plainLength;
    if (room < block) {
        scratch.resize(block);
        out = scratch.data();
        room = block;
    }
    if (EVP_PKEY_decrypt(ctx.get(), out, &room, cipher, cipherLength) != 1) return fail(status::cryptoFailed);
    if (out != plain) {
        if (room > *plainLength) return status::param;
        std::memcpy(plain, out, room);
    }
    *plainLength = room;
    return status::success;
}

Status SecKey::rawSign(Padding padding, const std::uint8_t* digest, std::size_t digestLength,
                       std::uint8_t* signature, std::size_t* signatureLength) const {
    const EVP_MD* md = signatureDigest(padding);
    if (!md || !isRSA() || keyClass_ != KeyClass::privateKey || !digest || !signature || !signatureLength)
        return status::param;
    if (digestLength != std::size_t(EVP_MD_get_size(md)) || *signatureLength < blockSize())
        return status::param;
    Ctx ctx = signatureContext(pkey_.get(), EVP_PKEY_sign_init, md);
    if (!ctx) return fail(status::param);
    std::size_t written = *signatureLength;
    if (EVP_PKEY_sign(ctx.get(), signature, &written, digest, digestLength) != 1) return fail(status::param);
    *signatureLength = written;
    return status::success;
}

Status SecKey::rawVerify(Padding padding, const std::uint8_t* digest, std::size_t digestLength,
                         const std::uint8_t* signature, std::size_t signatureLength) const {
    const EVP_MD* md = signatureDigest(padding);
    if (!md || !isRSA() || !digest || !signature) return status::param;
    if (digestLength != std::size_t(EVP_MD_get_size(md)) || signatureLength != blockSize())
        return status::param;
    Ctx ctx = signatureContext(pkey_.get(), EVP_PKEY_verify_init, md);
    if (!ctx) return fail(status::param);
    // Any answer but "valid" is about the signature's content, which is a mismatch.
    if (EVP_PKEY_verify(ctx.get(), signature, signatureLength, digest, digestLength) != 1)
        return fail(status::cryptoFailed);
    return status::success;
}

}  // namespace tarvo::security
