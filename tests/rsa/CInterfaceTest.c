/* The C interface used the way a C host uses it. Each check returns its line number on failure. */
#include <errno.h>
#include <stdint.h>
#include <stdio.h>
#include <string.h>

#include "tarvo/rsa/tarvo_rsa.h"

#define CHECK(condition)                                         \
    do {                                                         \
        if (!(condition)) {                                      \
            fprintf(stderr, "C check failed: %s\n", #condition); \
            return __LINE__;                                     \
        }                                                        \
    } while (0)

static int isError(const TarvoError* error, const char* domain, long code) {
    return error->domain && strcmp(error->domain, domain) == 0 && error->code == code;
}

static int isRsaError(const TarvoError* error, long code) {
    return isError(error, TARVO_RSA_ERROR_DOMAIN, code);
}

int tarvo_c_test_round_trip(const char* public_pem, const char* private_pem) {
    TarvoPublicKey* key = tarvo_public_key_init_with_pem_encoded(public_pem, NULL);
    TarvoPrivateKey* private_key = tarvo_private_key_init_with_pem_encoded(private_pem, NULL);
    TarvoClearMessage* clear =
        tarvo_clear_message_init_with_string("4111111111111111", TARVO_STRING_ENCODING_UTF8, NULL);
    TarvoEncryptedMessage* encrypted;
    TarvoEncryptedMessage* again;
    TarvoEncryptedMessage* decoded;
    TarvoClearMessage* decrypted;
    char* base64;
    char* text;
    CHECK(key && private_key && clear);

    encrypted = tarvo_clear_message_encrypted_with(clear, key, TARVO_PADDING_PKCS1, NULL);
    again = tarvo_clear_message_encrypted_with(clear, key, TARVO_PADDING_PKCS1, NULL);
    CHECK(encrypted && again && encrypted != again);
    base64 = tarvo_encrypted_message_base64_string(encrypted);
    CHECK(strlen(base64) == 344);

    decoded = tarvo_encrypted_message_init_with_base64_encoded(base64, NULL);
    CHECK(decoded);
    decrypted = tarvo_encrypted_message_decrypted_with(decoded, private_key, TARVO_PADDING_PKCS1, NULL);
    CHECK(decrypted);
    text = tarvo_clear_message_string_with_encoding(decrypted, TARVO_STRING_ENCODING_UTF8, NULL);
    CHECK(text && strcmp(text, "4111111111111111") == 0);

    tarvo_string_free(text);
    tarvo_string_free(base64);
    tarvo_clear_message_release(decrypted);
    tarvo_encrypted_message_release(decoded);
    tarvo_encrypted_message_release(again);
    tarvo_encrypted_message_release(encrypted);
    tarvo_clear_message_release(clear);
    tarvo_private_key_release(private_key);
    tarvo_public_key_release(key);
    return 0;
}

int tarvo_c_test_keys(const char* public_pem, const char* private_pem) {
    TarvoError error = {"untouched", 12345};
    TarvoPublicKey* key = tarvo_public_key_init_with_pem_encoded(public_pem, &error);
    TarvoPrivateKey* private_key = tarvo_private_key_init_with_pem_encoded(private_pem, &error);
    TarvoKeyReference* public_reference;
    TarvoKeyReference* private_reference;
    TarvoPublicKey* from_reference;
    TarvoPublicKey* with_base64;
    uint8_t* bytes;
    uint8_t* original;
    size_t length = 99;
    size_t original_length = 0;
    char* pem;
    char* base64;
    CHECK(key && private_key);
    CHECK(strcmp(error.domain, "untouched") == 0 && error.code == 12345); /* success leaves it alone */

    public_reference = tarvo_public_key_reference(key);
    private_reference = tarvo_private_key_reference(private_key);
    CHECK(tarvo_public_key_init_with_reference(private_reference, &error) == NULL);
    CHECK(isRsaError(&error, TARVO_RSA_ERROR_NOT_A_PUBLIC_KEY) && error.code == 8);
    CHECK(tarvo_private_key_init_with_reference(public_reference, &error) == NULL);
    CHECK(isRsaError(&error, 9));
    CHECK(tarvo_public_key_init_with_reference(private_reference, NULL) == NULL); /* NULL error pointer */

    from_reference = tarvo_public_key_init_with_reference(public_reference, &error);
    CHECK(from_reference);
    CHECK(tarvo_public_key_original_data(from_reference, &length) == NULL && length == 0);
    original = tarvo_public_key_original_data(key, &original_length);
    CHECK(original && original_length > 0);

    bytes = tarvo_public_key_data(key, &length, NULL);
    CHECK(bytes && length == 270);
    pem = tarvo_public_key_pem_string(from_reference, NULL);
    CHECK(pem && strncmp(pem, "-----BEGIN RSA PUBLIC KEY-----\n", 31) == 0);
    base64 = tarvo_public_key_base64_string(key, NULL);
    CHECK(base64 && strchr(base64, '\n') == NULL);
    {
        /* Keys read Base64 leniently: a line break inside is skipped. */
        char broken[600];
        size_t half = strlen(base64) / 2;
        CHECK(strlen(base64) + 2 < sizeof broken);
        memcpy(broken, base64, half);
        broken[half] = '\n';
        strcpy(broken + half + 1, base64 + half);
        with_base64 = tarvo_public_key_init_with_base64_encoded(broken, &error);
        CHECK(with_base64);
        CHECK(tarvo_clear_message_init_with_base64_encoded(broken, &error) == NULL && isRsaError(&error, 5));
        CHECK(tarvo_encrypted_message_init_with_base64_encoded(broken, &error) == NULL &&
              isRsaError(&error, 5));
        CHECK(tarvo_signature_init_with_base64_encoded(broken, &error) == NULL && isRsaError(&error, 5));
    }

    CHECK(tarvo_public_key_init_with_pem_encoded("-----BEGIN PUBLIC KEY-----\n-----END PUBLIC KEY-----",
                                                 &error) == NULL);
    CHECK(isRsaError(&error, TARVO_RSA_ERROR_PEM_DOES_NOT_CONTAIN_KEY));
    CHECK(tarvo_public_key_init_with_base64_encoded("A", &error) == NULL && isRsaError(&error, 5));
    CHECK(tarvo_public_key_init_with_data((const uint8_t*)"\x02\x01\x00", 3, &error) == NULL &&
          isRsaError(&error, 3));
    CHECK(tarvo_public_key_init_with_data(NULL, 0, &error) == NULL && isRsaError(&error, 2));

    tarvo_public_key_release(with_base64);
    tarvo_string_free(base64);
    tarvo_string_free(pem);
    tarvo_bytes_free(bytes);
    tarvo_bytes_free(original);
    tarvo_public_key_release(from_reference);
    tarvo_key_reference_release(private_reference);
    tarvo_key_reference_release(public_reference);
    tarvo_private_key_release(private_key);
    tarvo_public_key_release(key);
    tarvo_public_key_release(NULL);
    return 0;
}

int tarvo_c_test_public_keys(const char* two_blocks) {
    TarvoPublicKey** keys = tarvo_public_keys_with_pem_encoded(two_blocks);
    TarvoPublicKey** none = tarvo_public_keys_with_pem_encoded("no key here");
    CHECK(keys && keys[0] && keys[1] && keys[2] == NULL);
    CHECK(none && none[0] == NULL);
    tarvo_public_key_list_release(keys);
    tarvo_public_key_list_release(none);
    tarvo_public_key_list_release(NULL);
    return 0;
}

int tarvo_c_test_messages(const char* public_pem) {
    TarvoError error = {NULL, 0};
    TarvoPublicKey* key = tarvo_public_key_init_with_pem_encoded(public_pem, NULL);
    const uint8_t bad_utf8[] = {0xFF};
    TarvoClearMessage* bytes = tarvo_clear_message_init_with_data(bad_utf8, sizeof bad_utf8);
    TarvoClearMessage* empty = tarvo_clear_message_init_with_data(NULL, 0);
    char* base64;
    uint8_t* data;
    size_t length = 1;
    CHECK(key && bytes && empty);

    CHECK(tarvo_clear_message_init_with_string("\xC3\xB1", TARVO_STRING_ENCODING_ASCII, &error) == NULL);
    CHECK(isRsaError(&error, TARVO_RSA_ERROR_STRING_TO_DATA_CONVERSION_FAILED));
    CHECK(tarvo_clear_message_string_with_encoding(bytes, TARVO_STRING_ENCODING_UTF8, &error) == NULL);
    CHECK(isRsaError(&error, 7));
    CHECK(tarvo_clear_message_string_with_encoding(bytes, TARVO_STRING_ENCODING_UTF8, NULL) == NULL);
    {
        /* Valid text with a NUL inside cannot come back as C text without losing its end. */
        const uint8_t with_nul[] = {'4', 0x00, '1'};
        TarvoClearMessage* holed = tarvo_clear_message_init_with_data(with_nul, sizeof with_nul);
        error.code = 0;
        CHECK(tarvo_clear_message_string_with_encoding(holed, TARVO_STRING_ENCODING_UTF8, &error) == NULL);
        CHECK(isRsaError(&error, TARVO_RSA_ERROR_DATA_TO_STRING_CONVERSION_FAILED));
        tarvo_clear_message_release(holed);
    }
    CHECK(tarvo_clear_message_encrypted_with(bytes, key, 0x77u, &error) == NULL);
    CHECK(isRsaError(&error, TARVO_RSA_ERROR_CHUNK_ENCRYPT_FAILED));

    base64 = tarvo_clear_message_base64_string(bytes);
    CHECK(strcmp(base64, "/w==") == 0);
    data = tarvo_clear_message_data(empty, &length);
    CHECK(data != NULL && length == 0);

    tarvo_bytes_free(data);
    tarvo_string_free(base64);
    tarvo_clear_message_release(empty);
    tarvo_clear_message_release(bytes);
    tarvo_public_key_release(key);
    return 0;
}

int tarvo_c_test_signatures(const char* public_pem, const char* private_pem, const char* small_private_pem) {
    TarvoError error = {"untouched", 1};
    TarvoPublicKey* key = tarvo_public_key_init_with_pem_encoded(public_pem, NULL);
    TarvoPrivateKey* private_key = tarvo_private_key_init_with_pem_encoded(private_pem, NULL);
    TarvoPrivateKey* small_key = tarvo_private_key_init_with_pem_encoded(small_private_pem, NULL);
    TarvoClearMessage* message =
        tarvo_clear_message_init_with_string("order", TARVO_STRING_ENCODING_UTF8, NULL);
    TarvoClearMessage* other =
        tarvo_clear_message_init_with_string("other", TARVO_STRING_ENCODING_UTF8, NULL);
    TarvoSignature* signature;
    TarvoSignature* copy;
    TarvoVerificationResult* valid;
    TarvoVerificationResult* mismatch;
    TarvoDigestType digest_type = TARVO_DIGEST_TYPE_SHA1;
    char* base64;
    CHECK(key && private_key && small_key && message && other);

    signature = tarvo_clear_message_signed_with(message, private_key, TARVO_DIGEST_TYPE_SHA256, &error);
    CHECK(signature);
    valid = tarvo_clear_message_verify_with(message, key, signature, TARVO_DIGEST_TYPE_SHA256, &error);
    mismatch = tarvo_clear_message_verify_with(other, key, signature, TARVO_DIGEST_TYPE_SHA256, &error);
    CHECK(valid && tarvo_verification_result_is_successful(valid));
    CHECK(mismatch && !tarvo_verification_result_is_successful(mismatch));
    CHECK(strcmp(error.domain, "untouched") == 0); /* a mismatch is no error */

    base64 = tarvo_signature_base64_string(signature);
    copy = tarvo_signature_init_with_base64_encoded(base64, &error);
    CHECK(copy);

    CHECK(tarvo_clear_message_signed_with(message, private_key, 5, &error) == NULL);
    CHECK(isRsaError(&error, TARVO_RSA_ERROR_SIGNATURE_CREATE_FAILED) && error.code == -4);
    CHECK(tarvo_clear_message_verify_with(message, key, copy, -1, &error) == NULL);
    CHECK(isRsaError(&error, -3));
    CHECK(tarvo_clear_message_signed_with(message, small_key, TARVO_DIGEST_TYPE_SHA512, &error) == NULL);
    CHECK(isRsaError(&error, TARVO_RSA_ERROR_INVALID_DIGEST_SIZE));
    CHECK(tarvo_clear_message_signed_with(message, small_key, 42, NULL) == NULL);

    CHECK(tarvo_digest_type_init_with_raw_value(4, &digest_type) && digest_type == TARVO_DIGEST_TYPE_SHA512);
    CHECK(!tarvo_digest_type_init_with_raw_value(5, &digest_type));
    CHECK(!tarvo_digest_type_init_with_raw_value(-1, &digest_type));

    tarvo_string_free(base64);
    tarvo_signature_release(copy);
    tarvo_verification_result_release(mismatch);
    tarvo_verification_result_release(valid);
    tarvo_signature_release(signature);
    tarvo_clear_message_release(other);
    tarvo_clear_message_release(message);
    tarvo_private_key_release(small_key);
    tarvo_private_key_release(private_key);
    tarvo_public_key_release(key);
    return 0;
}

int tarvo_c_test_files(const char* bundle_path) {
    TarvoError error = {NULL, 0};
    TarvoPublicKey* key = tarvo_public_key_init_with_pem_named("order", bundle_path, &error);
    TarvoPublicKey* der = tarvo_public_key_init_with_der_named("order", bundle_path, &error);
    CHECK(key && der);
    CHECK(tarvo_public_key_init_with_pem_named("absent", bundle_path, &error) == NULL);
    CHECK(isRsaError(&error, TARVO_RSA_ERROR_PEM_FILE_NOT_FOUND));
    CHECK(tarvo_private_key_init_with_der_named("absent", bundle_path, &error) == NULL);
    CHECK(isRsaError(&error, TARVO_RSA_ERROR_DER_FILE_NOT_FOUND));
    /* A file that is there but cannot be read as text: its own domain and code. */
    CHECK(tarvo_public_key_init_with_pem_named("latin", bundle_path, &error) == NULL);
    CHECK(isError(&error, TARVO_FILE_ERROR_DOMAIN, EILSEQ));
    tarvo_public_key_release(der);
    tarvo_public_key_release(key);
    return 0;
}

/* The private key's members and the constructors from bytes, each used once. */
int tarvo_c_test_private_key_and_bytes(const char* private_pem) {
    TarvoError error = {"untouched", 7};
    TarvoPrivateKey* key = tarvo_private_key_init_with_pem_encoded(private_pem, &error);
    TarvoKeyReference* reference;
    TarvoPrivateKey* from_reference;
    TarvoPrivateKey* from_data;
    TarvoPrivateKey* from_base64;
    TarvoEncryptedMessage* encrypted;
    TarvoSignature* signature;
    uint8_t* bytes;
    uint8_t* copy;
    size_t length = 0;
    size_t copy_length = 0;
    char* pem;
    char* base64;
    const uint8_t raw[] = {0xFB, 0xFF, 0x00};
    CHECK(key);

    reference = tarvo_private_key_reference(key);
    from_reference = tarvo_private_key_init_with_reference(reference, &error);
    CHECK(from_reference);
    length = 5;
    CHECK(tarvo_private_key_original_data(from_reference, &length) == NULL && length == 0);
    pem = tarvo_private_key_pem_string(from_reference, &error);
    CHECK(pem && strncmp(pem, "-----BEGIN RSA PRIVATE KEY-----\n", 32) == 0);
    CHECK(strstr(pem, "\n-----END RSA PRIVATE KEY-----") != NULL);

    bytes = tarvo_private_key_data(key, &length, &error);
    CHECK(bytes && length > 0);
    from_data = tarvo_private_key_init_with_data(bytes, length, &error);
    CHECK(from_data);
    copy = tarvo_private_key_original_data(from_data, &copy_length);
    CHECK(copy && copy_length == length && memcmp(copy, bytes, length) == 0);
    base64 = tarvo_private_key_base64_string(from_data, &error);
    CHECK(base64 && strchr(base64, '\n') == NULL);
    from_base64 = tarvo_private_key_init_with_base64_encoded(base64, &error);
    CHECK(from_base64);
    CHECK(strcmp(error.domain, "untouched") == 0 && error.code == 7);
    CHECK(tarvo_private_key_init_with_pem_named("absent", "/nonexistent", &error) == NULL);
    CHECK(isRsaError(&error, TARVO_RSA_ERROR_PEM_FILE_NOT_FOUND));

    encrypted = tarvo_encrypted_message_init_with_data(raw, sizeof raw);
    signature = tarvo_signature_init_with_data(raw, sizeof raw);
    CHECK(encrypted && signature);
    tarvo_bytes_free(copy);
    copy = tarvo_encrypted_message_data(encrypted, &copy_length);
    CHECK(copy && copy_length == 3 && memcmp(copy, raw, 3) == 0);
    tarvo_bytes_free(copy);
    copy = tarvo_signature_data(signature, &copy_length);
    CHECK(copy && copy_length == 3 && memcmp(copy, raw, 3) == 0);
    tarvo_string_free(base64);
    base64 = tarvo_signature_base64_string(signature);
    CHECK(strcmp(base64, "+/8A") == 0);
    tarvo_string_free(base64);
    base64 = tarvo_encrypted_message_base64_string(encrypted);
    CHECK(strcmp(base64, "+/8A") == 0);
    /* Decrypting bytes that are no ciphertext fails on the first block. */
    CHECK(tarvo_encrypted_message_decrypted_with(encrypted, key, TARVO_PADDING_PKCS1, &error) == NULL);
    CHECK(isRsaError(&error, TARVO_RSA_ERROR_CHUNK_DECRYPT_FAILED));

    tarvo_string_free(base64);
    tarvo_bytes_free(copy);
    tarvo_signature_release(signature);
    tarvo_encrypted_message_release(encrypted);
    tarvo_private_key_release(from_base64);
    tarvo_string_free(pem);
    tarvo_bytes_free(bytes);
    tarvo_private_key_release(from_data);
    tarvo_private_key_release(from_reference);
    tarvo_key_reference_release(reference);
    tarvo_private_key_release(key);
    return 0;
}
