/*
 * Checks the path from message to digest to RSA signature and back through verification, for five
 * digest types. Digests are held against published values and signatures against OpenSSL, which
 * signs and verifies the same text. Verification has two ways to say no: it answers false when the
 * signature does not match, and throws when the check cannot be carried out. Small keys show where
 * a digest stops fitting into the block.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TestKeys.h"
#include "tarvo/platform/security/Digest.h"
#include "tarvo/rsa/ClearMessage.h"
#include "tarvo/rsa/PrivateKey.h"
#include "tarvo/rsa/PublicKey.h"
#include "tarvo/rsa/Signature.h"
#include "tarvo/rsa/TarvoRSAError.h"

using namespace tarvo;
namespace tt = tarvo::testing;
using foundation::Data;
using DigestType = Signature::DigestType;
using Case = TarvoRSAError::Case;
using tt::Keys2048;
using tt::thrown;
using tt::thrownCase;

namespace {

// The names are what the OpenSSL helpers receive, so each must belong to the type beside it.
const std::vector<std::pair<DigestType, const char*>> kTypes = {
    {DigestType::sha1, "SHA1"},     {DigestType::sha224, "SHA224"}, {DigestType::sha256, "SHA256"},
    {DigestType::sha384, "SHA384"}, {DigestType::sha512, "SHA512"},
};

}  // namespace

TEST(Signatures, DigestsMatchPublishedVectors) {
    struct Vector {
        DigestType type;
        const char* empty;
        const char* abc;
    };
    const std::vector<Vector> vectors = {
        {DigestType::sha1, "da39a3ee5e6b4b0d3255bfef95601890afd80709",
         "a9993e364706816aba3e25717850c26c9cd0d89d"},
        {DigestType::sha224, "d14a028c2a3a2bc9476102bb288234c415a2b01f828ea62ac5b3e42f",
         "23097d223405d8228642a477bda255b32aadbce4bda0b3f7e36c9da7"},
        {DigestType::sha256, "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855",
         "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        {DigestType::sha384,
         "38b060a751ac96384cd9327eb1b1e36a21fdb71114be07434c0cc7bf63f6e1da274edebfe76f65fbd51ad2f14898b95b",
         "cb00753f45a35e8bb5a03d699ac65007272c32ab0eded1631a8b605a43ff5bed8086072ba1e7cc2358baeca134c825a7"},
        {DigestType::sha512,
         "cf83e1357eefb8bdf1542850d66d8007d620e4050b5715dc83f4a921d36ce9ce47d0d13c5d85f2b0ff8318d2877eec2f63b"
         "931bd47417a81a538327af927da3e",
         "ddaf35a193617abacc417349ae20413112e6fa4e89a97ea20a9eeee64b55d39a2192992a274fc1a836ba3c23a3feebbd454"
         "d4423643ce80e2a9ac94fa54ca49f"},
    };
    // Matched to the vectors by position, as is the padding value below, so a new digest type must
    // be entered at the same place in both lists.
    const std::vector<std::size_t> lengths = {20, 28, 32, 48, 64};
    for (std::size_t i = 0; i < vectors.size(); ++i) {
        const auto& v = vectors[i];
        EXPECT_EQ(security::hexString(ClearMessage(Data{}).digest(v.type)), v.empty);
        EXPECT_EQ(security::hexString(ClearMessage(Data{'a', 'b', 'c'}).digest(v.type)), v.abc);
        EXPECT_EQ(Signature::digestLength(v.type), lengths[i]);
        // The padding values are consecutive in the order of the list, from 0x8002 for SHA-1 to
        // 0x8006 for SHA-512.
        EXPECT_EQ(Signature::padding(v.type), 0x8002u + i);
    }
}

TEST(Signatures, CrossCheckedWithOpenSsl) {
    const auto& pair = tt::testKey2048();
    auto publicKey = PublicKey::fromPemEncoded(pair.publicX509Pem);
    auto privateKey = PrivateKey::fromPemEncoded(pair.privatePkcs8Pem);
    const Data text = {'o', 'r', 'd', 'e', 'r', ' ', '4', '2'};
    ClearMessage message(text);
    for (const auto& [type, name] : kTypes) {
        SCOPED_TRACE(name);
        auto signature = message.signedWith(*privateKey, type);
        EXPECT_EQ(signature->data().size(), 256u);
        // OpenSSL gets the text and not our digest, so this checks the hashing as well as the
        // signature.
        EXPECT_TRUE(tt::opensslVerify(pair.pkey, name, text, signature->data()));
        EXPECT_TRUE(message.verify(*publicKey, *signature, type));

        Signature theirs(tt::opensslSign(pair.pkey, name, text));
        EXPECT_TRUE(message.verify(*publicKey, theirs, type));
        // PKCS#1 v1.5 signatures are deterministic.
        EXPECT_EQ(theirs.data(), signature->data());
    }
}

TEST_F(Keys2048, MismatchIsFalseAndBrokenChecksThrow) {
    auto signature = ClearMessage(Data{1, 2, 3}).signedWith(*privateKey, DigestType::sha256);
    EXPECT_FALSE(ClearMessage(Data{1, 2, 4}).verify(*publicKey, *signature, DigestType::sha256));
    // The message is unchanged and only the digest type differs. That counts as a mismatch, so the
    // answer is false and nothing is thrown.
    EXPECT_FALSE(ClearMessage(Data{1, 2, 3}).verify(*publicKey, *signature, DigestType::sha1));
    Data flipped = signature->data();
    // Flipping one bit keeps the length at 256, so the check can still run and answers false.
    flipped[100] ^= 1;
    EXPECT_FALSE(ClearMessage(Data{1, 2, 3}).verify(*publicKey, Signature(flipped), DigestType::sha256));
    // A signature of the wrong size is a failed check, not a mismatch.
    Data shortened(signature->data().begin(), signature->data().end() - 1);
    // The signature has 255 bytes where the key's block has 256, and the thrown error carries the
    // status for a bad parameter.
    EXPECT_EQ(thrown([&] {
                  ClearMessage(Data{1, 2, 3}).verify(*publicKey, Signature(shortened), DigestType::sha256);
              }),
              TarvoRSAError::signatureVerifyFailed(security::status::param));
    // Digest types from outside the five are refused, never passed on.
    EXPECT_EQ(thrownCase([&] { ClearMessage(Data{1}).signedWith(*privateKey, DigestType(9)); }),
              Case::signatureCreateFailed);
    // The same kind of bad type gives a different error case in signing and in verifying, so the
    // case tells which operation refused. Values above and below the range are both tried.
    EXPECT_EQ(thrownCase([&] { ClearMessage(Data{1}).verify(*publicKey, *signature, DigestType(-1)); }),
              Case::signatureVerifyFailed);
}

TEST(Signatures, DigestMustFitTheBlock) {
    const auto& small = tt::testKey512();
    auto privateKey = PrivateKey::fromData(small.privatePkcs1Der);
    auto publicKey = PublicKey::fromData(small.publicPkcs1Der);
    ClearMessage message(Data{'x'});
    // A 64-byte block leaves 64 - 11 = 53 bytes. SHA-256 is the largest that fits: 32 digest bytes
    // plus 19 bytes of DigestInfo prefix make 51.
    for (auto type : {DigestType::sha1, DigestType::sha224, DigestType::sha256}) {
        auto signature = message.signedWith(*privateKey, type);
        EXPECT_EQ(signature->data().size(), 64u);
        EXPECT_TRUE(message.verify(*publicKey, *signature, type));
    }
    // SHA-384 passes the size check (48 <= 53), but its DigestInfo (67 bytes) does not fit the block.
    EXPECT_EQ(thrown([&] { message.signedWith(*privateKey, DigestType::sha384); }),
              TarvoRSAError::signatureCreateFailed(security::status::param));
    // Here the digest alone is over the limit, so the size check stops it and the error names both
    // sizes. SHA-384 above gets past that check and fails in the signing step with a status
    // instead.
    EXPECT_EQ(thrown([&] { message.signedWith(*privateKey, DigestType::sha512); }),
              TarvoRSAError::invalidDigestSize(64, 53));
}

TEST(Signatures, Base64IsStrict) {
    // These three bytes encode as ABD/ without padding. The texts below are that same string plus
    // a line feed, so the line feed alone is what gets refused, at the end or in the middle.
    Signature signature(Data{0x00, 0x10, 0xFF});
    EXPECT_EQ(Signature::fromBase64Encoded(signature.base64String())->data(), signature.data());
    EXPECT_EQ(thrownCase([] { Signature::fromBase64Encoded("ABD/\n"); }), Case::invalidBase64String);
    EXPECT_EQ(thrownCase([] { Signature::fromBase64Encoded("AB\nD/"); }), Case::invalidBase64String);
}
