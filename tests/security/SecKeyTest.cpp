/*
 * Exercises SecKey one block at a time with keys made by OpenSSL: import and export, attributes,
 * the size limits of each padding, and the statuses of decryption and raw signatures. A single
 * Pair is generated on first use, and the fixture imports fresh public and private handles from
 * its PKCS#1 bytes for each test. The block calls write into a caller's buffer through a length
 * that holds the capacity going in and the bytes written coming out, so it has to be set again
 * before it is reused.
 */
#include <gtest/gtest.h>
#include <openssl/ec.h>
#include <openssl/encoder.h>
#include <openssl/evp.h>
#include <openssl/rsa.h>

#include <string>

#include "tarvo/platform/security/Digest.h"
#include "tarvo/platform/security/SecKey.h"

using namespace tarvo::security;
using tarvo::foundation::Data;

namespace {

Data encode(EVP_PKEY* pkey, int selection, const char* structure) {
    OSSL_ENCODER_CTX* ctx = OSSL_ENCODER_CTX_new_for_pkey(pkey, selection, "DER", structure, nullptr);
    unsigned char* out = nullptr;
    std::size_t length = 0;
    OSSL_ENCODER_to_data(ctx, &out, &length);
    OSSL_ENCODER_CTX_free(ctx);
    Data bytes(out, out + length);
    OPENSSL_free(out);
    return bytes;
}

// One 2048-bit pair made with plain OpenSSL, in the four DER forms.
struct Pair {
    // Must stay the first member: members are initialized in the order of declaration, and the
    // encodings below read this pointer.
    EVP_PKEY* pkey = EVP_RSA_gen(2048);
    Data publicPkcs1 = encode(pkey, EVP_PKEY_PUBLIC_KEY, "type-specific");
    Data publicX509 = encode(pkey, EVP_PKEY_PUBLIC_KEY, "SubjectPublicKeyInfo");
    Data privatePkcs1 = encode(pkey, EVP_PKEY_KEYPAIR, "type-specific");
    Data privatePkcs8 = encode(pkey, EVP_PKEY_KEYPAIR, "PrivateKeyInfo");
};

const Pair& pair() {
    // Static because each call has to give the same pair. Otherwise the public and private handles
    // of a fixture would come from different keys, and each use would generate a new one.
    static const Pair value;
    return value;
}

struct SecKeyTest : ::testing::Test {
    SecKeyRef publicKey = SecKey::createWithData(pair().publicPkcs1, KeyClass::publicKey);
    SecKeyRef privateKey = SecKey::createWithData(pair().privatePkcs1, KeyClass::privateKey);
};

}  // namespace

TEST_F(SecKeyTest, CreatesOnlyFromPkcs1OfItsClass) {
    ASSERT_TRUE(publicKey && privateKey);
    struct Row {
        const Data& der;
        KeyClass keyClass;
    };
    // The first two rows have the right form but the wrong class, the last two the right class
    // inside an X.509 or PKCS#8 wrapper. Wrapped keys must therefore be stripped before import.
    const Row refused[] = {{pair().privatePkcs1, KeyClass::publicKey},
                           {pair().publicPkcs1, KeyClass::privateKey},
                           {pair().publicX509, KeyClass::publicKey},
                           {pair().privatePkcs8, KeyClass::privateKey}};
    for (const auto& row : refused) {
        // New for each row, so an error left by an earlier row cannot satisfy the checks.
        PlatformError error;
        EXPECT_FALSE(SecKey::createWithData(row.der, row.keyClass, 0, &error));
        EXPECT_EQ(error.domain, kSecurityErrorDomain);
        EXPECT_EQ(error.code, status::param);
    }
    EXPECT_FALSE(SecKey::createWithData({}, KeyClass::publicKey));
    // The header announces six content bytes but five follow: the second integer lacks its value.
    EXPECT_FALSE(SecKey::createWithData({0x30, 0x06, 0x02, 0x01, 0x01, 0x02, 0x01}, KeyClass::publicKey));
}

TEST_F(SecKeyTest, AttributesExportAndBlockSize) {
    const auto attributes = publicKey->copyAttributes();
    ASSERT_TRUE(attributes);
    EXPECT_EQ(attributes->keyType, kKeyTypeRSA);
    EXPECT_EQ(attributes->keyClass, kKeyClassPublic);
    EXPECT_EQ(attributes->sizeInBits, 2048);
    EXPECT_EQ(privateKey->copyAttributes()->keyClass, kKeyClassPrivate);
    EXPECT_EQ(publicKey->copyExternalRepresentation(), pair().publicPkcs1);
    EXPECT_EQ(privateKey->copyExternalRepresentation(), pair().privatePkcs1);
    // The public half taken from the private key exports to the same bytes as the original public
    // key.
    EXPECT_EQ(privateKey->copyPublicKey()->copyExternalRepresentation(), pair().publicPkcs1);
    EXPECT_EQ(publicKey->blockSize(), 256u);

    // A key of another algorithm is a valid handle that is no RSA key.
    EVP_PKEY* ec = EVP_EC_gen("P-256");
    auto other = SecKey::fromEvpPkey(ec, KeyClass::publicKey);
    // Freed while the handle is still in use below, so the handle has to hold its own reference to
    // the key.
    EVP_PKEY_free(ec);
    EXPECT_EQ(other->copyAttributes()->keyType, "EC");
    EXPECT_EQ(other->blockSize(), 0u);
    PlatformError error;
    EXPECT_FALSE(other->copyExternalRepresentation(&error));
    EXPECT_NE(error.code, 0);
}

TEST_F(SecKeyTest, EncryptionLimitsPerPadding) {
    Data cipher(256);
    // The leading 0x01 matters for the raw 256-byte row: the block has to be a smaller number than
    // the modulus, whose top bit is set.
    const Data plain(256, 0x01);
    struct Row {
        Padding padding;
        std::size_t length;
        Status expected;
    };
    // For 256-byte blocks, PKCS#1 v1.5 takes 11 bytes, leaving 245, and OAEP with SHA-1 takes 2 *
    // 20 + 2 = 42, leaving 214. Each limit is tried together with the first length past it. A
    // signature padding is refused for encryption at any rate with these 10 bytes.
    const Row rows[] = {
        {padding::PKCS1, 245, status::success},    {padding::PKCS1, 246, status::param},
        {padding::OAEP, 214, status::success},     {padding::OAEP, 215, status::param},
        {padding::none, 256, status::success},     {padding::none, 3, status::success},
        {padding::PKCS1SHA256, 10, status::param}, {7, 10, status::param},
    };
    for (const auto& row : rows) {
        std::size_t length = cipher.size();
        EXPECT_EQ(publicKey->encrypt(row.padding, plain.data(), row.length, cipher.data(), &length),
                  row.expected)
            << row.padding << " " << row.length;
        if (row.expected == status::success) {
            EXPECT_EQ(length, 256u);
        }
    }
    // One byte less than a block. The 10 bytes of text would fit, so the output capacity alone
    // causes the refusal.
    std::size_t tooSmall = 255;
    EXPECT_EQ(publicKey->encrypt(padding::PKCS1, plain.data(), 10, cipher.data(), &tooSmall), status::param);

    // A short raw block is a smaller number: zeros in front.
    std::size_t length = cipher.size();
    ASSERT_EQ(publicKey->encrypt(padding::none, plain.data(), 3, cipher.data(), &length), status::success);
    Data clear(256);
    std::size_t clearLength = clear.size();
    ASSERT_EQ(privateKey->decrypt(padding::none, cipher.data(), 256, clear.data(), &clearLength),
              status::success);
    Data expected(256, 0);
    // Three bytes of 0x01 are the number 0x010101. Written over 256 bytes, it has 256 - 3 = 253
    // zeros in front and fills the indexes 253 to 255.
    expected[253] = expected[254] = expected[255] = 0x01;
    EXPECT_EQ(clear, expected);
}

TEST_F(SecKeyTest, DecryptionReportsBadPadding) {
    const Data plain = {'4', '1', '1', '1'};
    Data cipher(256), clear(256);
    std::size_t length = cipher.size();
    ASSERT_EQ(publicKey->encrypt(padding::PKCS1, plain.data(), plain.size(), cipher.data(), &length),
              status::success);
    std::size_t clearLength = clear.size();
    ASSERT_EQ(privateKey->decrypt(padding::PKCS1, cipher.data(), 256, clear.data(), &clearLength),
              status::success);
    // Only the first clearLength bytes are text; the buffer stays 256 bytes long.
    EXPECT_EQ(Data(clear.begin(), clear.begin() + long(clearLength)), plain);

    // Public keys do not decrypt.
    clearLength = clear.size();
    EXPECT_EQ(publicKey->decrypt(padding::PKCS1, cipher.data(), 256, clear.data(), &clearLength),
              status::param);

    // Tampered blocks fail every time; no substitute plaintext is handed back.
    for (int i = 0; i < 20; ++i) {
        Data tampered = cipher;
        // Positions run 0, 11, 22 up to 209, a different byte each round. The mask goes from 0x40
        // to 0x53 and is never zero, so the block really changes every time.
        tampered[std::size_t(i * 11 % 256)] ^= std::uint8_t(0x40 + i);
        // Back to full capacity, so that a short buffer cannot be the cause of the failure.
        clearLength = clear.size();
        EXPECT_EQ(privateKey->decrypt(padding::PKCS1, tampered.data(), 256, clear.data(), &clearLength),
                  status::cryptoFailed);
    }
}

TEST_F(SecKeyTest, RawSignAndVerifyStatuses) {
    // The full name is needed: the variable is already in scope in its own initializer and hides
    // the function.
    const Data digest = tarvo::security::digest(DigestAlgorithm::sha256, std::string_view("order"));
    Data signature(256);
    std::size_t length = signature.size();
    ASSERT_EQ(
        privateKey->rawSign(padding::PKCS1SHA256, digest.data(), digest.size(), signature.data(), &length),
        status::success);
    EXPECT_EQ(length, 256u);
    EXPECT_EQ(publicKey->rawVerify(padding::PKCS1SHA256, digest.data(), digest.size(), signature.data(), 256),
              status::success);

    Data other = digest;
    other[0] ^= 1;
    // A digest of the right size that does not match is cryptoFailed. Arguments of the wrong shape
    // give param instead, as with the 255-byte signature or the 32-byte digest under the SHA-1
    // padding, which needs 20 bytes.
    EXPECT_EQ(publicKey->rawVerify(padding::PKCS1SHA256, other.data(), other.size(), signature.data(), 256),
              status::cryptoFailed);
    EXPECT_EQ(publicKey->rawVerify(padding::PKCS1SHA256, digest.data(), digest.size(), signature.data(), 255),
              status::param);
    EXPECT_EQ(publicKey->rawVerify(padding::PKCS1SHA1, digest.data(), digest.size(), signature.data(), 256),
              status::param);
    EXPECT_EQ(publicKey->rawVerify(padding::PKCS1, digest.data(), digest.size(), signature.data(), 256),
              status::param);
    // Capacity is restored so that the refusal below comes from the public key, which cannot sign.
    length = signature.size();
    EXPECT_EQ(
        publicKey->rawSign(padding::PKCS1SHA256, digest.data(), digest.size(), signature.data(), &length),
        status::param);
}
