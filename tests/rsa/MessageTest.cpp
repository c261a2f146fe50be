/*
 * Pins down how messages longer than one RSA block are handled. Encryption cuts the plain bytes
 * into chunks as large as the padding leaves room for and joins one cipher block per chunk, and
 * decryption walks the cipher block by block and joins the results. OpenSSL works as the second
 * opinion in both directions. Other tests cover the offset reported on failure, keys too small for
 * a padding, strict base64 and text encodings.
 */
#include <gtest/gtest.h>
#include <openssl/rsa.h>

#include <algorithm>
#include <string>
#include <vector>

#include "TestKeys.h"
#include "tarvo/rsa/ClearMessage.h"
#include "tarvo/rsa/EncryptedMessage.h"
#include "tarvo/rsa/PrivateKey.h"
#include "tarvo/rsa/PublicKey.h"
#include "tarvo/rsa/TarvoRSAError.h"

using namespace tarvo;
namespace tt = tarvo::testing;
using foundation::Data;
using foundation::StringEncoding;
using Case = TarvoRSAError::Case;
using tt::Keys2048;
using tt::thrown;
using tt::thrownCase;

namespace {

// Byte i is i * 7 + 1 modulo 256, so the values run 1, 8, 15 and repeat only after 256 bytes.
// Chunks starting at 0, 245 and 490 begin with 1, 180 and 103, so swapped or shifted chunks would
// show.
Data pattern(std::size_t count) {
    Data bytes(count);
    for (std::size_t i = 0; i < count; ++i) bytes[i] = std::uint8_t(i * 7 + 1);
    return bytes;
}

}  // namespace

TEST_F(Keys2048, ChunkSizesUnderPkcs1) {
    // PKCS#1 padding takes at least 11 bytes, leaving 256 - 11 = 245 per block. The pairs sit on
    // the edges: 245 still fits one block, 246 needs two, 490 fills two and 491 needs a third. No
    // input gives no block.
    const std::vector<std::pair<std::size_t, std::size_t>> sizes = {{0, 0},     {1, 256},   {245, 256},
                                                                    {246, 512}, {490, 512}, {491, 768}};
    for (const auto& [plain, cipher] : sizes) {
        SCOPED_TRACE(plain);
        auto encrypted = ClearMessage(pattern(plain)).encrypted(*publicKey, padding::PKCS1);
        EXPECT_EQ(encrypted->data().size(), cipher);
        EXPECT_EQ(encrypted->decrypted(*privateKey, padding::PKCS1)->data(), pattern(plain));
    }
    // Padding none takes whole blocks.
    EXPECT_EQ(ClearMessage(Data(256, 0)).encrypted(*publicKey, padding::none)->data().size(), 256u);
    // The 257th byte opens a second block. Zero bytes are used because an unpadded block must stay
    // below the modulus.
    EXPECT_EQ(ClearMessage(Data(257, 0)).encrypted(*publicKey, padding::none)->data().size(), 512u);
}

TEST_F(Keys2048, OpenSslDecryptsEveryBlock) {
    // 600 bytes split into 245 + 245 + 110, which makes three blocks.
    const Data plain = pattern(600);
    const Data cipher = ClearMessage(plain).encrypted(*publicKey, padding::PKCS1)->data();
    ASSERT_EQ(cipher.size(), 768u);
    Data joined;
    for (std::size_t offset = 0; offset < cipher.size(); offset += 256) {
        Data block(cipher.begin() + long(offset), cipher.begin() + long(offset) + 256), clear;
        ASSERT_TRUE(tt::opensslDecrypt(pair.pkey, RSA_PKCS1_PADDING, block, clear));
        // The offset counts cipher bytes: 0 and 256 are full chunks, and 512 is the last one with
        // 110 bytes.
        EXPECT_EQ(clear.size(), offset < 490 ? 245u : 110u);
        joined.insert(joined.end(), clear.begin(), clear.end());
    }
    EXPECT_EQ(joined, plain);

    // And the other way: blocks OpenSSL made decrypt here.
    Data openssl = tt::opensslEncryptPkcs1(pair.pkey, pattern(200));
    // The first block holds 200 bytes and the second 3, so decryption must take each length from
    // the padding and not assume that every block but the last is full.
    const Data more = tt::opensslEncryptPkcs1(pair.pkey, pattern(3));
    openssl.insert(openssl.end(), more.begin(), more.end());
    Data expected = pattern(200);
    const Data tail = pattern(3);
    expected.insert(expected.end(), tail.begin(), tail.end());
    EXPECT_EQ(EncryptedMessage(openssl).decrypted(*privateKey, padding::PKCS1)->data(), expected);
}

TEST_F(Keys2048, OaepUsesChunksOfBlockSizeMinus42) {
    const Data plain = pattern(428);  // two OAEP chunks of 214, where 245 would not fit
    const Data cipher = ClearMessage(plain).encrypted(*publicKey, padding::OAEP)->data();
    ASSERT_EQ(cipher.size(), 512u);
    Data first(cipher.begin(), cipher.begin() + 256), clear;
    ASSERT_TRUE(tt::opensslDecrypt(pair.pkey, RSA_PKCS1_OAEP_PADDING, first, clear));
    // Chunks of 245 would also have given two blocks for 428 bytes, so the cipher size alone
    // proves nothing. The 214 bytes found in the first block do.
    EXPECT_EQ(clear, Data(plain.begin(), plain.begin() + 214));
    EXPECT_EQ(EncryptedMessage(cipher).decrypted(*privateKey, padding::OAEP)->data(), plain);
    // One byte beyond 2 * 214 = 428 needs a third block.
    EXPECT_EQ(ClearMessage(pattern(429)).encrypted(*publicKey, padding::OAEP)->data().size(), 768u);
}

TEST_F(Keys2048, FailureIndexesAreChunkOffsets) {
    // Raw blocks must be below the modulus: the third block of 0xFF bytes is not.
    Data plain(768, 0);
    std::fill(plain.begin() + 512, plain.end(), 0xFF);
    auto error = thrown([&] { ClearMessage(plain).encrypted(*publicKey, padding::none); });
    ASSERT_TRUE(error);
    // The number is where the failing chunk starts in the plain bytes, not its index: two good
    // chunks of 256 come before it.
    EXPECT_EQ(*error, TarvoRSAError::chunkEncryptFailed(512));
    // An unknown padding fails on the first chunk.
    EXPECT_EQ(thrown([&] { ClearMessage(pattern(10)).encrypted(*publicKey, 0x77); }),
              TarvoRSAError::chunkEncryptFailed(0));

    // Bad padding in the second block stays an error (no implicit rejection, no garbage returned).
    Data cipher = ClearMessage(pattern(300)).encrypted(*publicKey, padding::PKCS1)->data();
    // Byte 300 lies in the second block, which covers 256 to 511. The first block still decrypts,
    // so the reported offset is 256, counted in cipher bytes.
    cipher[300] ^= 0x5A;
    EXPECT_EQ(thrown([&] { EncryptedMessage(cipher).decrypted(*privateKey, padding::PKCS1); }),
              TarvoRSAError::chunkDecryptFailed(256));
    // Decrypting with the wrong padding fails on the first block.
    const Data oaep = ClearMessage(pattern(20)).encrypted(*publicKey, padding::OAEP)->data();
    EXPECT_EQ(thrown([&] { EncryptedMessage(oaep).decrypted(*privateKey, padding::PKCS1); }),
              TarvoRSAError::chunkDecryptFailed(0));
}

TEST(Messages, BlocksTooSmallForThePaddingAreRefusedUpFront) {
    const auto& tiny = tt::testKeyTiny();  // 8-byte blocks
    auto publicKey = PublicKey::fromData(tiny.publicPkcs1Der);
    ASSERT_EQ(publicKey->reference()->blockSize(), 8u);
    // Padding needs 11 bytes for PKCS#1 and 42 for OAEP, more than the whole 8-byte block. In
    // unsigned arithmetic the subtraction would wrap to a huge chunk size, so it has to be checked
    // first.
    EXPECT_EQ(thrown([&] {
                  ClearMessage(Data{1, 2, 3}).encrypted(*publicKey, padding::PKCS1);
              }),
              TarvoRSAError::chunkEncryptFailed(0));
    EXPECT_EQ(thrown([&] { ClearMessage(Data{1}).encrypted(*publicKey, padding::OAEP); }),
              TarvoRSAError::chunkEncryptFailed(0));
    // With no bytes there is no chunk to encrypt, so even this key gives an empty result instead
    // of an error.
    EXPECT_TRUE(ClearMessage(Data{}).encrypted(*publicKey, padding::PKCS1)->data().empty());

    // 512-bit keys: OAEP chunks of 22 bytes work across several blocks.
    const auto& small = tt::testKey512();
    auto smallPublic = PublicKey::fromData(small.publicPkcs1Der);
    auto smallPrivate = PrivateKey::fromData(small.privatePkcs1Der);
    auto encrypted = ClearMessage(pattern(50)).encrypted(*smallPublic, padding::OAEP);
    // The room is 64 - 42 = 22 bytes, so 50 bytes split into 22 + 22 + 6.
    EXPECT_EQ(encrypted->data().size(), 3u * 64u);
    EXPECT_EQ(encrypted->decrypted(*smallPrivate, padding::OAEP)->data(), pattern(50));
}

TEST_F(Keys2048, CardFieldRoundTripThroughBase64) {
    const std::string number = "4111111111111111";
    const std::string base64 =
        ClearMessage(number, StringEncoding::utf8).encrypted(*publicKey, padding::PKCS1)->base64String();
    // Base64 turns every 3 bytes, or a started group of 3, into 4 characters: 256 bytes make 86
    // groups and 344 characters.
    EXPECT_EQ(base64.size(), 344u);
    EXPECT_EQ(base64.find('\n'), std::string::npos);
    auto back = EncryptedMessage::fromBase64Encoded(base64)->decrypted(*privateKey, padding::PKCS1);
    EXPECT_EQ(back->string(StringEncoding::utf8), number);
    // PKCS#1 padding is random: two encryptions differ.
    EXPECT_NE(
        ClearMessage(number, StringEncoding::utf8).encrypted(*publicKey, padding::PKCS1)->base64String(),
        base64);
}

TEST(Messages, EmptyMessagesNeedNoKeyWork) {
    const auto& pair = tt::testKey2048();
    auto privateKey = PrivateKey::fromData(pair.privatePkcs1Der);
    EXPECT_TRUE(EncryptedMessage(Data{}).decrypted(*privateKey, padding::PKCS1)->data().empty());
}

TEST(Messages, Base64IsStrictForMessages) {
    ClearMessage message(Data{0xFB, 0xFF, 0x00, 0x41});
    // The first two groups of six bits are 62 and 63, which tell the standard alphabet from the
    // URL one. Four bytes leave one over, hence the two padding signs.
    EXPECT_EQ(message.base64String(), "+/8AQQ==");
    EXPECT_EQ(ClearMessage::fromBase64Encoded("+/8AQQ==")->data(), message.data());
    EXPECT_EQ(thrownCase([] { ClearMessage::fromBase64Encoded("+/8AQQ==\n"); }), Case::invalidBase64String);
    EXPECT_EQ(thrownCase([] { EncryptedMessage::fromBase64Encoded("+/8A QQ=="); }),
              Case::invalidBase64String);
    // With one padding sign missing the length is 7, not a multiple of four.
    EXPECT_EQ(thrownCase([] { ClearMessage::fromBase64Encoded("+/8AQQ="); }), Case::invalidBase64String);
}

TEST(Messages, TextConversions) {
    EXPECT_EQ(ClearMessage("ñ", StringEncoding::utf8).data(), (Data{0xC3, 0xB1}));
    EXPECT_EQ(ClearMessage("ñ", StringEncoding::isoLatin1).data(), (Data{0xF1}));
    // Text comes back as UTF-8 whatever the encoding of the bytes, so the single byte F1 becomes
    // the two bytes C3 B1.
    EXPECT_EQ(ClearMessage(Data{0xF1}).string(StringEncoding::isoLatin1), "ñ");
    EXPECT_EQ(thrownCase([] { ClearMessage("ñ", StringEncoding::ascii); }),
              Case::stringToDataConversionFailed);
    // The byte FF cannot occur anywhere in UTF-8.
    EXPECT_EQ(thrownCase([] { ClearMessage(Data{0xFF}).string(StringEncoding::utf8); }),
              Case::dataToStringConversionFailed);
    // The letter fits every encoding listed, so it is the unknown encoding value that fails here
    // and not the text.
    EXPECT_EQ(thrownCase([] { ClearMessage("a", StringEncoding(99)); }), Case::stringToDataConversionFailed);
    EXPECT_EQ(thrownCase([] { ClearMessage(Data{0x41}).string(StringEncoding(99)); }),
              Case::dataToStringConversionFailed);
}
