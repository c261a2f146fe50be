/* The RSA layer for hosts that cannot use its C++ classes: keys, block encryption, signatures.
 *
 * Conventions:
 * - Every object is an opaque handle; each function that makes one returns a new handle, or NULL
 *   on failure. Release every handle with its release function (NULL is accepted and ignored).
 * - `error` may be NULL. On failure, when it is not NULL, it receives the domain and code; on
 *   success it is left untouched. RSA failures carry TARVO_RSA_ERROR_DOMAIN and a TarvoRSAErrorCode;
 *   file-reading failures of the resource constructors carry TARVO_FILE_ERROR_DOMAIN and errno.
 * - Text goes in and out as NUL-terminated UTF-8. Text results are the caller's: free them with
 *   tarvo_string_free. Byte results are the caller's too: free them with tarvo_bytes_free.
 * - Handle and text arguments are required. A NULL one is refused: the call fails with
 *   TARVO_INTERFACE_ERROR_DOMAIN and TARVO_INTERFACE_ERROR_INVALID_ARGUMENT (a function without an
 *   `error` parameter answers NULL, or false). Any other failure inside the library (such as running
 *   out of memory) gives TARVO_INTERFACE_ERROR_INTERNAL. No call ever stops the host or throws.
 */
#ifndef TARVO_RSA_TARVO_RSA_H
#define TARVO_RSA_TARVO_RSA_H

#include <stdbool.h>
#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define TARVO_RSA_ERROR_DOMAIN "TarvoMobile.TarvoRSAError"
#define TARVO_FILE_ERROR_DOMAIN "POSIX"
#define TARVO_INTERFACE_ERROR_DOMAIN "TarvoMobile.Interface"

/* Failures of the call itself rather than of the RSA work (domain TARVO_INTERFACE_ERROR_DOMAIN). */
typedef enum TarvoInterfaceErrorCode {
    TARVO_INTERFACE_ERROR_INVALID_ARGUMENT = 1,
    TARVO_INTERFACE_ERROR_INTERNAL = 2
} TarvoInterfaceErrorCode;

#ifdef __cplusplus
#define TARVO_NOEXCEPT noexcept
#else
#define TARVO_NOEXCEPT
#endif

typedef enum TarvoRSAErrorCode {
    TARVO_RSA_ERROR_KEY_REPRESENTATION_FAILED = -11,
    TARVO_RSA_ERROR_KEY_CREATE_FAILED = -10,
    TARVO_RSA_ERROR_KEY_ADD_FAILED = -9,
    TARVO_RSA_ERROR_KEY_COPY_FAILED = -8,
    TARVO_RSA_ERROR_CHUNK_DECRYPT_FAILED = -7,
    TARVO_RSA_ERROR_CHUNK_ENCRYPT_FAILED = -6,
    TARVO_RSA_ERROR_INVALID_DIGEST_SIZE = -5,
    TARVO_RSA_ERROR_SIGNATURE_CREATE_FAILED = -4,
    TARVO_RSA_ERROR_SIGNATURE_VERIFY_FAILED = -3,
    TARVO_RSA_ERROR_PEM_FILE_NOT_FOUND = -2,
    TARVO_RSA_ERROR_DER_FILE_NOT_FOUND = -1,
    TARVO_RSA_ERROR_PEM_DOES_NOT_CONTAIN_KEY = 0,
    TARVO_RSA_ERROR_TAG_ENCODING_FAILED = 1,
    TARVO_RSA_ERROR_ASN1_PARSING_FAILED = 2,
    TARVO_RSA_ERROR_INVALID_ASN1_ROOT_NODE = 3,
    TARVO_RSA_ERROR_INVALID_ASN1_STRUCTURE = 4,
    TARVO_RSA_ERROR_INVALID_BASE64_STRING = 5,
    TARVO_RSA_ERROR_STRING_TO_DATA_CONVERSION_FAILED = 6,
    TARVO_RSA_ERROR_DATA_TO_STRING_CONVERSION_FAILED = 7,
    TARVO_RSA_ERROR_NOT_A_PUBLIC_KEY = 8,
    TARVO_RSA_ERROR_NOT_A_PRIVATE_KEY = 9
} TarvoRSAErrorCode;

/* What a failing call reports. `domain` points to a static text and is never freed. */
typedef struct TarvoError {
    const char* domain;
    long code;
} TarvoError;

/* Padding by the platform's numbers. */
#define TARVO_PADDING_NONE 0u
#define TARVO_PADDING_PKCS1 1u
#define TARVO_PADDING_OAEP 2u

/* Text encodings by the platform's numbers. */
#define TARVO_STRING_ENCODING_ASCII 1ul
#define TARVO_STRING_ENCODING_UTF8 4ul
#define TARVO_STRING_ENCODING_ISO_LATIN1 5ul

/* Digest types by raw value; the functions take a long so any number can be passed and refused. */
typedef enum TarvoDigestType {
    TARVO_DIGEST_TYPE_SHA1 = 0,
    TARVO_DIGEST_TYPE_SHA224 = 1,
    TARVO_DIGEST_TYPE_SHA256 = 2,
    TARVO_DIGEST_TYPE_SHA384 = 3,
    TARVO_DIGEST_TYPE_SHA512 = 4
} TarvoDigestType;

typedef struct TarvoKeyReference TarvoKeyReference;
typedef struct TarvoPublicKey TarvoPublicKey;
typedef struct TarvoPrivateKey TarvoPrivateKey;
typedef struct TarvoClearMessage TarvoClearMessage;
typedef struct TarvoEncryptedMessage TarvoEncryptedMessage;
typedef struct TarvoSignature TarvoSignature;
typedef struct TarvoVerificationResult TarvoVerificationResult;

void tarvo_string_free(char* string) TARVO_NOEXCEPT;
void tarvo_bytes_free(uint8_t* bytes) TARVO_NOEXCEPT;

/* True and the digest type for 0 to 4; false for any other number. */
bool tarvo_digest_type_init_with_raw_value(long raw_value, TarvoDigestType* digest_type) TARVO_NOEXCEPT;

/* Key reference: the key handle a key object wraps. */
void tarvo_key_reference_release(TarvoKeyReference* reference) TARVO_NOEXCEPT;

/* Public key. */
TarvoPublicKey* tarvo_public_key_init_with_data(const uint8_t* bytes, size_t length,
                                                TarvoError* error) TARVO_NOEXCEPT;
TarvoPublicKey* tarvo_public_key_init_with_reference(const TarvoKeyReference* reference,
                                                     TarvoError* error) TARVO_NOEXCEPT;
TarvoPublicKey* tarvo_public_key_init_with_base64_encoded(const char* base64,
                                                          TarvoError* error) TARVO_NOEXCEPT;
TarvoPublicKey* tarvo_public_key_init_with_pem_encoded(const char* pem, TarvoError* error) TARVO_NOEXCEPT;
/* "<name>.pem" / "<name>.der" in the folder `bundle_path`. */
TarvoPublicKey* tarvo_public_key_init_with_pem_named(const char* name, const char* bundle_path,
                                                     TarvoError* error) TARVO_NOEXCEPT;
TarvoPublicKey* tarvo_public_key_init_with_der_named(const char* name, const char* bundle_path,
                                                     TarvoError* error) TARVO_NOEXCEPT;
/* A new reference handle; release it with tarvo_key_reference_release. */
TarvoKeyReference* tarvo_public_key_reference(const TarvoPublicKey* key) TARVO_NOEXCEPT;
/* The bytes the key was made from; NULL (and *length 0) for a key made from a reference. */
uint8_t* tarvo_public_key_original_data(const TarvoPublicKey* key, size_t* length) TARVO_NOEXCEPT;
char* tarvo_public_key_pem_string(const TarvoPublicKey* key, TarvoError* error) TARVO_NOEXCEPT;
uint8_t* tarvo_public_key_data(const TarvoPublicKey* key, size_t* length, TarvoError* error) TARVO_NOEXCEPT;
char* tarvo_public_key_base64_string(const TarvoPublicKey* key, TarvoError* error) TARVO_NOEXCEPT;
/* Every usable "PUBLIC KEY" block of the text, as a NULL-terminated array (never NULL itself);
   release it, keys included, with tarvo_public_key_list_release. */
TarvoPublicKey** tarvo_public_keys_with_pem_encoded(const char* pem) TARVO_NOEXCEPT;
void tarvo_public_key_list_release(TarvoPublicKey** keys) TARVO_NOEXCEPT;
void tarvo_public_key_release(TarvoPublicKey* key) TARVO_NOEXCEPT;

/* Private key. */
TarvoPrivateKey* tarvo_private_key_init_with_data(const uint8_t* bytes, size_t length,
                                                  TarvoError* error) TARVO_NOEXCEPT;
TarvoPrivateKey* tarvo_private_key_init_with_reference(const TarvoKeyReference* reference,
                                                       TarvoError* error) TARVO_NOEXCEPT;
TarvoPrivateKey* tarvo_private_key_init_with_base64_encoded(const char* base64,
                                                            TarvoError* error) TARVO_NOEXCEPT;
TarvoPrivateKey* tarvo_private_key_init_with_pem_encoded(const char* pem, TarvoError* error) TARVO_NOEXCEPT;
TarvoPrivateKey* tarvo_private_key_init_with_pem_named(const char* name, const char* bundle_path,
                                                       TarvoError* error) TARVO_NOEXCEPT;
TarvoPrivateKey* tarvo_private_key_init_with_der_named(const char* name, const char* bundle_path,
                                                       TarvoError* error) TARVO_NOEXCEPT;
TarvoKeyReference* tarvo_private_key_reference(const TarvoPrivateKey* key) TARVO_NOEXCEPT;
uint8_t* tarvo_private_key_original_data(const TarvoPrivateKey* key, size_t* length) TARVO_NOEXCEPT;
char* tarvo_private_key_pem_string(const TarvoPrivateKey* key, TarvoError* error) TARVO_NOEXCEPT;
uint8_t* tarvo_private_key_data(const TarvoPrivateKey* key, size_t* length, TarvoError* error) TARVO_NOEXCEPT;
char* tarvo_private_key_base64_string(const TarvoPrivateKey* key, TarvoError* error) TARVO_NOEXCEPT;
void tarvo_private_key_release(TarvoPrivateKey* key) TARVO_NOEXCEPT;

/* Clear message. */
TarvoClearMessage* tarvo_clear_message_init_with_data(const uint8_t* bytes, size_t length) TARVO_NOEXCEPT;
TarvoClearMessage* tarvo_clear_message_init_with_string(const char* string, unsigned long encoding,
                                                        TarvoError* error) TARVO_NOEXCEPT;
TarvoClearMessage* tarvo_clear_message_init_with_base64_encoded(const char* base64,
                                                                TarvoError* error) TARVO_NOEXCEPT;
char* tarvo_clear_message_base64_string(const TarvoClearMessage* message) TARVO_NOEXCEPT;
uint8_t* tarvo_clear_message_data(const TarvoClearMessage* message, size_t* length) TARVO_NOEXCEPT;
/* Fails with TARVO_RSA_ERROR_DATA_TO_STRING_CONVERSION_FAILED also when the text holds a NUL
   character, which C text cannot carry; tarvo_clear_message_data gives such bytes whole. */
char* tarvo_clear_message_string_with_encoding(const TarvoClearMessage* message, unsigned long encoding,
                                               TarvoError* error) TARVO_NOEXCEPT;
TarvoEncryptedMessage* tarvo_clear_message_encrypted_with(const TarvoClearMessage* message,
                                                          const TarvoPublicKey* key, uint32_t padding,
                                                          TarvoError* error) TARVO_NOEXCEPT;
TarvoSignature* tarvo_clear_message_signed_with(const TarvoClearMessage* message, const TarvoPrivateKey* key,
                                                long digest_type, TarvoError* error) TARVO_NOEXCEPT;
/* A result whose is_successful is false for a signature that does not match; NULL only when the
   check itself fails. */
TarvoVerificationResult* tarvo_clear_message_verify_with(const TarvoClearMessage* message,
                                                         const TarvoPublicKey* key,
                                                         const TarvoSignature* signature, long digest_type,
                                                         TarvoError* error) TARVO_NOEXCEPT;
void tarvo_clear_message_release(TarvoClearMessage* message) TARVO_NOEXCEPT;

/* Encrypted message. */
TarvoEncryptedMessage* tarvo_encrypted_message_init_with_data(const uint8_t* bytes,
                                                              size_t length) TARVO_NOEXCEPT;
TarvoEncryptedMessage* tarvo_encrypted_message_init_with_base64_encoded(const char* base64,
                                                                        TarvoError* error) TARVO_NOEXCEPT;
char* tarvo_encrypted_message_base64_string(const TarvoEncryptedMessage* message) TARVO_NOEXCEPT;
uint8_t* tarvo_encrypted_message_data(const TarvoEncryptedMessage* message, size_t* length) TARVO_NOEXCEPT;
TarvoClearMessage* tarvo_encrypted_message_decrypted_with(const TarvoEncryptedMessage* message,
                                                          const TarvoPrivateKey* key, uint32_t padding,
                                                          TarvoError* error) TARVO_NOEXCEPT;
void tarvo_encrypted_message_release(TarvoEncryptedMessage* message) TARVO_NOEXCEPT;

/* Signature. */
TarvoSignature* tarvo_signature_init_with_data(const uint8_t* bytes, size_t length) TARVO_NOEXCEPT;
TarvoSignature* tarvo_signature_init_with_base64_encoded(const char* base64,
                                                         TarvoError* error) TARVO_NOEXCEPT;
char* tarvo_signature_base64_string(const TarvoSignature* signature) TARVO_NOEXCEPT;
uint8_t* tarvo_signature_data(const TarvoSignature* signature, size_t* length) TARVO_NOEXCEPT;
void tarvo_signature_release(TarvoSignature* signature) TARVO_NOEXCEPT;

/* Verification result. */
bool tarvo_verification_result_is_successful(const TarvoVerificationResult* result) TARVO_NOEXCEPT;
void tarvo_verification_result_release(TarvoVerificationResult* result) TARVO_NOEXCEPT;

#ifdef __cplusplus
}
#endif

#endif /* TARVO_RSA_TARVO_RSA_H */
