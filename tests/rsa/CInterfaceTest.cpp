#include <gtest/gtest.h>

#include <string>

#include "TestKeys.h"
#include "tarvo/rsa/tarvo_rsa.h"

extern "C" {
int tarvo_c_test_round_trip(const char* public_pem, const char* private_pem);
int tarvo_c_test_keys(const char* public_pem, const char* private_pem);
int tarvo_c_test_public_keys(const char* two_blocks);
int tarvo_c_test_messages(const char* public_pem);
int tarvo_c_test_signatures(const char* public_pem, const char* private_pem, const char* small_private_pem);
int tarvo_c_test_files(const char* bundle_path);
int tarvo_c_test_private_key_and_bytes(const char* private_pem);
}

using tarvo::testing::testKey2048;
using tarvo::testing::testKey512;

// Each C check answers 0, or the line of the C check that failed.
TEST(CInterface, RoundTrip) {
    EXPECT_EQ(
        tarvo_c_test_round_trip(testKey2048().publicX509Pem.c_str(), testKey2048().privatePkcs1Pem.c_str()),
        0);
}

TEST(CInterface, KeysAndErrorCodes) {
    EXPECT_EQ(tarvo_c_test_keys(testKey2048().publicX509Pem.c_str(), testKey2048().privatePkcs8Pem.c_str()),
              0);
}

TEST(CInterface, PublicKeysList) {
    const std::string text = testKey2048().publicX509Pem + "\n" + testKey512().publicX509Pem;
    EXPECT_EQ(tarvo_c_test_public_keys(text.c_str()), 0);
}

TEST(CInterface, PrivateKeyMembersAndBytes) {
    EXPECT_EQ(tarvo_c_test_private_key_and_bytes(testKey2048().privatePkcs8Pem.c_str()), 0);
}

TEST(CInterface, Messages) {
    EXPECT_EQ(tarvo_c_test_messages(testKey2048().publicX509Pem.c_str()), 0);
}

TEST(CInterface, Signatures) {
    EXPECT_EQ(
        tarvo_c_test_signatures(testKey2048().publicPkcs1Pem.c_str(), testKey2048().privatePkcs1Pem.c_str(),
                                testKey512().privatePkcs1Pem.c_str()),
        0);
}

TEST(CInterface, NamedFiles) {
    tarvo::testing::TemporaryBundle folder;
    folder.write("order.pem", testKey2048().publicX509Pem);
    folder.write("order.der", tarvo::foundation::stringFromData(testKey2048().publicX509Der));
    folder.write("latin.pem", "-----BEGIN PUBLIC KEY-----\n\xE9\n-----END PUBLIC KEY-----\n");
    EXPECT_EQ(tarvo_c_test_files(folder.path().c_str()), 0);
}

TEST(CInterfaceDeathTest, NullHandleStopsTheProcess) {
    EXPECT_DEATH(tarvo_clear_message_base64_string(nullptr),
                 "Fatal error: tarvo_clear_message_base64_string: a required argument is NULL");
}
