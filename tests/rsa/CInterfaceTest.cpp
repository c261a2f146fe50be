/*
 * Drives the library's C interface from C++ tests. Most tests hand key texts or a folder path to
 * check functions with C linkage and expect 0 back, so a failure prints the line to look up on the
 * C side. The last test calls the interface itself with null arguments and looks at the answers
 * and the filled error struct. Objects it gets from the interface go back through the matching
 * release functions.
 */
#include <gtest/gtest.h>

#include <string>

#include "TestKeys.h"
#include "tarvo/rsa/tarvo_rsa.h"

extern "C" {
// C linkage carries no parameter types, so a declaration that disagrees with its C definition
// still links and goes wrong only at run time. Change both sides together.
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
    // The named string keeps the pointer from c_str() valid for the whole call. The 2048-bit key
    // comes first and the 512-bit key second.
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
    // The byte E9 opens a three-byte UTF-8 sequence, but a line feed follows it, so the file is
    // not valid UTF-8.
    folder.write("latin.pem", "-----BEGIN PUBLIC KEY-----\n\xE9\n-----END PUBLIC KEY-----\n");
    EXPECT_EQ(tarvo_c_test_files(folder.path().c_str()), 0);
}

TEST(CInterface, NullArgumentsAreRefusedWithAnErrorInsteadOfStoppingTheHost) {
    const auto refused = [](auto call) {
        // The error starts out blank, so a match below proves that the call filled it in. The
        // domain is tested for null before a std::string is built from it, because building one
        // from null is undefined.
        TarvoError error = {nullptr, 0};
        const bool empty = !call(&error);
        return empty && error.domain && std::string(error.domain) == TARVO_INTERFACE_ERROR_DOMAIN &&
               error.code == TARVO_INTERFACE_ERROR_INVALID_ARGUMENT;
    };
    const std::string pem = testKey2048().publicX509Pem;
    // A real key is needed so that the encryption case below has the message as its only null
    // argument. The null error pointer shows that a caller may decline error details.
    TarvoPublicKey* key = tarvo_public_key_init_with_pem_encoded(pem.c_str(), nullptr);
    ASSERT_NE(key, nullptr);
    EXPECT_TRUE(refused([](TarvoError* e) { return tarvo_public_key_init_with_pem_encoded(nullptr, e); }));
    EXPECT_TRUE(
        refused([](TarvoError* e) { return tarvo_private_key_init_with_base64_encoded(nullptr, e); }));
    EXPECT_TRUE(refused([](TarvoError* e) { return tarvo_public_key_init_with_data(nullptr, 12, e); }));
    EXPECT_TRUE(refused([](TarvoError* e) { return tarvo_public_key_init_with_reference(nullptr, e); }));
    EXPECT_TRUE(refused([](TarvoError* e) { return tarvo_public_key_init_with_pem_named("k", nullptr, e); }));
    EXPECT_TRUE(refused([](TarvoError* e) { return tarvo_public_key_pem_string(nullptr, e); }));
    EXPECT_TRUE(refused([](TarvoError* e) {
        return tarvo_clear_message_init_with_string(nullptr, TARVO_STRING_ENCODING_UTF8, e);
    }));
    EXPECT_TRUE(refused([&](TarvoError* e) {
        return tarvo_clear_message_encrypted_with(nullptr, key, TARVO_PADDING_PKCS1, e);
    }));
    EXPECT_TRUE(refused([](TarvoError* e) {
        return tarvo_encrypted_message_decrypted_with(nullptr, nullptr, TARVO_PADDING_PKCS1, e);
    }));
    EXPECT_TRUE(refused([](TarvoError* e) {
        return tarvo_clear_message_verify_with(nullptr, nullptr, nullptr, TARVO_DIGEST_TYPE_SHA256, e);
    }));
    // Functions without an error parameter answer NULL or false.
    EXPECT_EQ(tarvo_clear_message_base64_string(nullptr), nullptr);
    EXPECT_EQ(tarvo_signature_init_with_data(nullptr, 4), nullptr);
    EXPECT_EQ(tarvo_public_key_reference(nullptr), nullptr);
    // Starting at 99 makes the later 0 proof that the function wrote the length even though it
    // failed.
    size_t length = 99;
    EXPECT_EQ(tarvo_public_key_original_data(nullptr, &length), nullptr);
    EXPECT_EQ(length, 0u);
    EXPECT_FALSE(tarvo_verification_result_is_successful(nullptr));
    // Null text gives an allocated list holding just its null terminator, so a caller can loop
    // without a null check, but must still release the list.
    TarvoPublicKey** none = tarvo_public_keys_with_pem_encoded(nullptr);
    ASSERT_NE(none, nullptr);
    EXPECT_EQ(none[0], nullptr);
    tarvo_public_key_list_release(none);
    tarvo_public_key_release(key);
}
