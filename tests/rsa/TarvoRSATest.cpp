/*
 * Checks the static helpers of TarvoRSA and the error type they throw: PEM text down to its base64
 * body, DER down to the bare key, bytes up to PEM text, and bytes to a key reference. Expected
 * failures go through thrownCase, which runs a callable and gives the case of the TarvoRSAError it
 * threw, or nothing, so a call that succeeds by mistake fails the comparison too. Tests that need
 * a real key share the 2048-bit pair of testKey2048, built on first use; the others work on short
 * literal bytes whose structure can be read by eye.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "TestKeys.h"
#include "tarvo/rsa/TarvoRSA.h"
#include "tarvo/rsa/TarvoRSAError.h"

using tarvo::TarvoRSA;
using tarvo::TarvoRSAError;
using tarvo::foundation::Data;
using Case = TarvoRSAError::Case;
using tarvo::testing::thrownCase;

TEST(TarvoRSAError, CodesAndDomain) {
    // The codes run from -11 to 9 without a gap. Code 0 belongs to a real error,
    // pemDoesNotContainKey, so a zero code must not be read as success.
    const std::vector<std::pair<TarvoRSAError, long>> table = {
        {TarvoRSAError::keyRepresentationFailed(std::nullopt), -11},
        {TarvoRSAError::keyCreateFailed(std::nullopt), -10},
        {TarvoRSAError::keyAddFailed(-25299), -9},
        {TarvoRSAError::keyCopyFailed(-25300), -8},
        {TarvoRSAError::chunkDecryptFailed(256), -7},
        {TarvoRSAError::chunkEncryptFailed(490), -6},
        {TarvoRSAError::invalidDigestSize(64, 53), -5},
        {TarvoRSAError::signatureCreateFailed(-50), -4},
        {TarvoRSAError::signatureVerifyFailed(-50), -3},
        {TarvoRSAError::pemFileNotFound("a"), -2},
        {TarvoRSAError::derFileNotFound("b"), -1},
        {TarvoRSAError::pemDoesNotContainKey(), 0},
        {TarvoRSAError::tagEncodingFailed(), 1},
        {TarvoRSAError::asn1ParsingFailed(), 2},
        {TarvoRSAError::invalidAsn1RootNode(), 3},
        {TarvoRSAError::invalidAsn1Structure(), 4},
        {TarvoRSAError::invalidBase64String(), 5},
        {TarvoRSAError::stringToDataConversionFailed(), 6},
        {TarvoRSAError::dataToStringConversionFailed(), 7},
        {TarvoRSAError::notAPublicKey(), 8},
        {TarvoRSAError::notAPrivateKey(), 9},
    };
    for (const auto& [error, code] : table) EXPECT_EQ(error.code(), code) << error.what();
    EXPECT_STREQ(TarvoRSAError::domain, "TarvoMobile.TarvoRSAError");
    EXPECT_EQ(TarvoRSAError::chunkEncryptFailed(490).index(), 490);
    EXPECT_EQ(TarvoRSAError::invalidDigestSize(64, 53).maxChunkSize(), 53);
    EXPECT_EQ(TarvoRSAError::pemFileNotFound("key").name(), "key");
    EXPECT_STREQ(TarvoRSAError::chunkEncryptFailed(490).what(),
                 "TarvoMobile.TarvoRSAError.chunkEncryptFailed(index: 490)");
    // Equality looks at the payload as well as the case: the same case with index 0 and index 245
    // differs.
    EXPECT_FALSE(TarvoRSAError::chunkEncryptFailed(0) == TarvoRSAError::chunkEncryptFailed(245));
}

TEST(TarvoRSA, Base64StringOfPem) {
    EXPECT_EQ(TarvoRSA::base64String("-----BEGIN PUBLIC KEY-----\nAAAA\nBBBB\n-----END PUBLIC KEY-----"),
              "AAAABBBB");
    // Carriage returns stay on body lines; marker lines go because they start with the dashes.
    EXPECT_EQ(TarvoRSA::base64String("-----BEGIN X-----\r\nAAAA\r\nBB==\r\n-----END X-----\r\n"),
              "AAAA\rBB==\r");
    // Two blocks: both bodies run together. A line with leading blanks is a body line.
    EXPECT_EQ(TarvoRSA::base64String(
                  "-----BEGIN A-----\nQQ==\n-----END A-----\n-----BEGIN B-----\nQg==\n-----END B-----"),
              "QQ==Qg==");
    EXPECT_EQ(TarvoRSA::base64String("  -----BEGIN A-----"), "  -----BEGIN A-----");
    // With both marker lines dropped and no final line feed, no line is left at all, and that is
    // what raises the error.
    EXPECT_EQ(thrownCase([] {
                  TarvoRSA::base64String("-----BEGIN RSA PUBLIC KEY-----\n-----END RSA PUBLIC KEY-----");
              }),
              Case::pemDoesNotContainKey);
    // A final line feed leaves one empty line: an empty body, no error here.
    EXPECT_EQ(TarvoRSA::base64String("-----BEGIN RSA PUBLIC KEY-----\n-----END RSA PUBLIC KEY-----\n"), "");
    // Empty text counts as an empty body too, not as a missing key.
    EXPECT_EQ(TarvoRSA::base64String(""), "");
}

TEST(TarvoRSA, StripKeyHeaderTable) {
    struct Row {
        const char* name;
        Data input;
        std::optional<Data> result;
        // A row sets either result or error. The loop picks its check by result, so a row with
        // neither would merely assert that nothing is thrown.
        std::optional<Case> error;
    };
    // 30 06 opens a sequence of six content bytes: 02 01 01 is the integer 1 and 02 01 03 the
    // integer 3. Such a sequence of integers alone is taken as a bare key.
    const Data pkcs1 = {0x30, 0x06, 0x02, 0x01, 0x01, 0x02, 0x01, 0x03};
    // In the X.509 row the bit string 03 02 00 2A loses its leading count of unused bits (00),
    // leaving 2A. The octet string 04 01 2A of the PKCS#8 row has no such byte, so its whole
    // content is the key.
    const std::vector<Row> rows = {
        {"bare key unchanged", pkcs1, pkcs1, {}},
        {"empty sequence unchanged", {0x30, 0x00}, Data{0x30, 0x00}, {}},
        {"X.509 form", {0x30, 0x08, 0x30, 0x02, 0x05, 0x00, 0x03, 0x02, 0x00, 0x2A}, Data{0x2A}, {}},
        {"PKCS#8 form", {0x30, 0x06, 0x02, 0x01, 0x00, 0x04, 0x01, 0x2A}, Data{0x2A}, {}},
        {"root not a sequence", {0x02, 0x01, 0x00}, {}, Case::invalidAsn1RootNode},
        {"last child not a string", {0x30, 0x03, 0x06, 0x01, 0x2A}, {}, Case::invalidAsn1Structure},
        {"integer last after another kind",
         {0x30, 0x05, 0x05, 0x00, 0x02, 0x01, 0x01},
         {},
         Case::invalidAsn1Structure},
        {"empty", {}, {}, Case::asn1ParsingFailed},
        {"context tag inside", {0x30, 0x05, 0x02, 0x01, 0x00, 0xA0, 0x00}, {}, Case::asn1ParsingFailed},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        if (row.result) {
            EXPECT_EQ(TarvoRSA::stripKeyHeader(row.input), *row.result);
        } else {
            EXPECT_EQ(thrownCase([&] { TarvoRSA::stripKeyHeader(row.input); }), row.error);
        }
    }
}

TEST(TarvoRSA, StripKeyHeaderOfEachKeyForm) {
    const auto& key = tarvo::testing::testKey2048();
    // Bare forms pass through untouched and wrapped ones come down to the same bytes, so stripping
    // a second time changes nothing for this key.
    EXPECT_EQ(TarvoRSA::stripKeyHeader(key.publicPkcs1Der), key.publicPkcs1Der);
    EXPECT_EQ(TarvoRSA::stripKeyHeader(key.publicX509Der), key.publicPkcs1Der);
    EXPECT_EQ(TarvoRSA::stripKeyHeader(key.privatePkcs1Der), key.privatePkcs1Der);
    EXPECT_EQ(TarvoRSA::stripKeyHeader(key.privatePkcs8Der), key.privatePkcs1Der);
}

TEST(TarvoRSA, NestingBombIsAParseError) {
    Data inner = {0x02, 0x01, 0x01};
    for (int i = 0; i < 40; ++i) {
        // One length byte is enough only up to 127. The wrapped sizes go 3, 5, 7 and so on up to
        // 81, so all 40 levels are well formed; more than 63 rounds would need the long length
        // form.
        Data outer = {0x30, std::uint8_t(inner.size())};
        outer.insert(outer.end(), inner.begin(), inner.end());
        inner = outer;
    }
    EXPECT_EQ(thrownCase([&] { TarvoRSA::stripKeyHeader(inner); }), Case::asn1ParsingFailed);
}

TEST(TarvoRSA, FormatCutsLinesOf64) {
    // 48 bytes give 48 / 3 * 4 = 64 characters, exactly one full line with no empty line after it.
    // One byte more gives 68 characters, so "AA==" moves to a second line.
    EXPECT_EQ(TarvoRSA::format(Data(48, 0), "T"),
              "-----BEGIN T-----\n" + std::string(64, 'A') + "\n-----END T-----");
    EXPECT_EQ(TarvoRSA::format(Data(49, 0), "T"),
              "-----BEGIN T-----\n" + std::string(64, 'A') + "\nAA==\n-----END T-----");
    // An empty body still takes up a line, hence two line feeds in a row between the markers.
    EXPECT_EQ(TarvoRSA::format({}, "RSA PUBLIC KEY"),
              "-----BEGIN RSA PUBLIC KEY-----\n\n-----END RSA PUBLIC KEY-----");
}

TEST(TarvoRSA, AddKeyAndReferences) {
    const auto& key = tarvo::testing::testKey2048();
    auto reference = TarvoRSA::addKey(key.publicPkcs1Der, true, "tag");
    ASSERT_TRUE(reference);
    EXPECT_TRUE(TarvoRSA::isValidKeyReference(reference, tarvo::security::KeyClass::publicKey));
    EXPECT_FALSE(TarvoRSA::isValidKeyReference(reference, tarvo::security::KeyClass::privateKey));
    EXPECT_EQ(TarvoRSA::data(reference), key.publicPkcs1Der);
    // A tag that is not UTF-8, and bytes of the wrong class.
    EXPECT_EQ(thrownCase([&] { TarvoRSA::addKey(key.publicPkcs1Der, true, "\xFF"); }),
              Case::tagEncodingFailed);
    // A plain try block, as thrownCase would drop the platform error that is checked below. FAIL()
    // leaves the test when nothing is thrown.
    try {
        TarvoRSA::addKey(key.publicPkcs1Der, false, "tag");
        FAIL();
    } catch (const TarvoRSAError& error) {
        EXPECT_EQ(error.errorCase(), Case::keyCreateFailed);
        // Stops here when there is no platform error, as the next line dereferences it.
        ASSERT_TRUE(error.platformError());
        EXPECT_NE(error.platformError()->code, 0);
    }
}
