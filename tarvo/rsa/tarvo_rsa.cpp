#include "tarvo/rsa/tarvo_rsa.h"

#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <system_error>
#include <vector>

#include "tarvo/platform/foundation/Bundle.h"
#include "tarvo/platform/foundation/FatalError.h"
#include "tarvo/rsa/ClearMessage.h"
#include "tarvo/rsa/EncryptedMessage.h"
#include "tarvo/rsa/PrivateKey.h"
#include "tarvo/rsa/PublicKey.h"
#include "tarvo/rsa/Signature.h"
#include "tarvo/rsa/TarvoRSAError.h"

struct TarvoKeyReference {
    tarvo::security::SecKeyRef value;
};
struct TarvoPublicKey {
    std::shared_ptr<tarvo::PublicKey> value;
};
struct TarvoPrivateKey {
    std::shared_ptr<tarvo::PrivateKey> value;
};
struct TarvoClearMessage {
    std::shared_ptr<tarvo::ClearMessage> value;
};
struct TarvoEncryptedMessage {
    std::shared_ptr<tarvo::EncryptedMessage> value;
};
struct TarvoSignature {
    std::shared_ptr<tarvo::Signature> value;
};
struct TarvoVerificationResult {
    bool isSuccessful;
};

namespace {

using tarvo::TarvoRSAError;
using tarvo::foundation::Data;

template <typename T>
const T& require(const T* handle, const char* function) {
    if (!handle) tarvo::foundation::fatalError(std::string(function) + ": a required argument is NULL");
    return *handle;
}

std::string text(const char* value, const char* function) {
    return std::string(&require(value, function));
}

Data bytesIn(const uint8_t* bytes, size_t length, const char* function) {
    if (!length) return {};
    require(bytes, function);
    return Data(bytes, bytes + length);
}

void report(TarvoError* error, const char* domain, long code) {
    if (error) *error = TarvoError{domain, code};
}

// Runs `body`; a thrown error becomes the out-parameter and a zero result. Nothing thrown crosses into C.
template <typename Body>
auto guarded(TarvoError* error, Body&& body) -> decltype(body()) {
    try {
        return body();
    } catch (const TarvoRSAError& rsaError) {
        report(error, TARVO_RSA_ERROR_DOMAIN, rsaError.code());
    } catch (const std::system_error& fileError) {
        report(error, TARVO_FILE_ERROR_DOMAIN, fileError.code().value());
    } catch (const std::bad_alloc&) {
        tarvo::foundation::fatalError("out of memory in the RSA layer");
    } catch (const std::exception& other) {
        tarvo::foundation::fatalError(std::string("unexpected failure in the RSA layer: ") + other.what());
    }
    return {};
}

char* stringOut(const std::string& value) {
    char* out = static_cast<char*>(std::malloc(value.size() + 1));
    if (!out) tarvo::foundation::fatalError("out of memory in the RSA layer");
    std::memcpy(out, value.c_str(), value.size() + 1);
    return out;
}

// Never NULL, even for no bytes, so NULL keeps meaning "absent" or "failed".
uint8_t* bytesOut(const Data& value, size_t* length) {
    auto* out = static_cast<uint8_t*>(std::malloc(value.empty() ? 1 : value.size()));
    if (!out) tarvo::foundation::fatalError("out of memory in the RSA layer");
    if (!value.empty()) std::memcpy(out, value.data(), value.size());
    if (length) *length = value.size();
    return out;
}

bool digestTypeFrom(long rawValue, tarvo::Signature::DigestType& digestType) {
    if (rawValue < 0 || rawValue > 4) return false;
    digestType = static_cast<tarvo::Signature::DigestType>(rawValue);
    return true;
}

tarvo::foundation::StringEncoding encodingFrom(unsigned long encoding) {
    return static_cast<tarvo::foundation::StringEncoding>(encoding);
}

// The members both key classes share, forwarded alike.
template <typename Handle, typename K>
struct KeyFunctions {
    static Handle* wrap(std::shared_ptr<K> key) { return new Handle{std::move(key)}; }

    static Handle* initWithData(const uint8_t* bytes, size_t length, TarvoError* error,
                                const char* function) {
        Data data = bytesIn(bytes, length, function);
        return guarded(error, [&]() -> Handle* { return wrap(K::fromData(data)); });
    }
    static Handle* initWithReference(const TarvoKeyReference* reference, TarvoError* error,
                                     const char* function) {
        const auto& ref = require(reference, function);
        return guarded(error, [&]() -> Handle* { return wrap(K::fromReference(ref.value)); });
    }
    static Handle* initWithBase64(const char* base64, TarvoError* error, const char* function) {
        std::string value = text(base64, function);
        return guarded(error, [&]() -> Handle* { return wrap(K::fromBase64Encoded(value)); });
    }
    static Handle* initWithPem(const char* pem, TarvoError* error, const char* function) {
        std::string value = text(pem, function);
        return guarded(error, [&]() -> Handle* { return wrap(K::fromPemEncoded(value)); });
    }
    static Handle* initWithPemNamed(const char* name, const char* bundlePath, TarvoError* error,
                                    const char* function) {
        std::string value = text(name, function);
        tarvo::foundation::Bundle bundle(text(bundlePath, function));
        return guarded(error, [&]() -> Handle* { return wrap(K::fromPemNamed(value, bundle)); });
    }
    static Handle* initWithDerNamed(const char* name, const char* bundlePath, TarvoError* error,
                                    const char* function) {
        std::string value = text(name, function);
        tarvo::foundation::Bundle bundle(text(bundlePath, function));
        return guarded(error, [&]() -> Handle* { return wrap(K::fromDerNamed(value, bundle)); });
    }
    static TarvoKeyReference* reference(const Handle* key, const char* function) {
        return new TarvoKeyReference{require(key, function).value->reference()};
    }
    static uint8_t* originalData(const Handle* key, size_t* length, const char* function) {
        const auto& original = require(key, function).value->originalData();
        if (!original) {
            if (length) *length = 0;
            return nullptr;
        }
        return bytesOut(*original, length);
    }
    static char* pemString(const Handle* key, TarvoError* error, const char* function) {
        const auto& value = require(key, function).value;
        return guarded(error, [&]() -> char* { return stringOut(value->pemString()); });
    }
    static uint8_t* data(const Handle* key, size_t* length, TarvoError* error, const char* function) {
        const auto& value = require(key, function).value;
        return guarded(error, [&]() -> uint8_t* { return bytesOut(value->data(), length); });
    }
    static char* base64String(const Handle* key, TarvoError* error, const char* function) {
        const auto& value = require(key, function).value;
        return guarded(error, [&]() -> char* { return stringOut(value->base64String()); });
    }
};

using PublicKeyFunctions = KeyFunctions<TarvoPublicKey, tarvo::PublicKey>;
using PrivateKeyFunctions = KeyFunctions<TarvoPrivateKey, tarvo::PrivateKey>;

}  // namespace

extern "C" {

void tarvo_string_free(char* string) {
    std::free(string);
}
void tarvo_bytes_free(uint8_t* bytes) {
    std::free(bytes);
}

bool tarvo_digest_type_init_with_raw_value(long raw_value, TarvoDigestType* digest_type) {
    tarvo::Signature::DigestType value{};
    if (!digestTypeFrom(raw_value, value)) return false;
    if (digest_type) *digest_type = static_cast<TarvoDigestType>(raw_value);
    return true;
}

void tarvo_key_reference_release(TarvoKeyReference* reference) {
    delete reference;
}

// Public key.

TarvoPublicKey* tarvo_public_key_init_with_data(const uint8_t* bytes, size_t length, TarvoError* error) {
    return PublicKeyFunctions::initWithData(bytes, length, error, __func__);
}
TarvoPublicKey* tarvo_public_key_init_with_reference(const TarvoKeyReference* reference, TarvoError* error) {
    return PublicKeyFunctions::initWithReference(reference, error, __func__);
}
TarvoPublicKey* tarvo_public_key_init_with_base64_encoded(const char* base64, TarvoError* error) {
    return PublicKeyFunctions::initWithBase64(base64, error, __func__);
}
TarvoPublicKey* tarvo_public_key_init_with_pem_encoded(const char* pem, TarvoError* error) {
    return PublicKeyFunctions::initWithPem(pem, error, __func__);
}
TarvoPublicKey* tarvo_public_key_init_with_pem_named(const char* name, const char* bundle_path,
                                                     TarvoError* error) {
    return PublicKeyFunctions::initWithPemNamed(name, bundle_path, error, __func__);
}
TarvoPublicKey* tarvo_public_key_init_with_der_named(const char* name, const char* bundle_path,
                                                     TarvoError* error) {
    return PublicKeyFunctions::initWithDerNamed(name, bundle_path, error, __func__);
}
TarvoKeyReference* tarvo_public_key_reference(const TarvoPublicKey* key) {
    return PublicKeyFunctions::reference(key, __func__);
}
uint8_t* tarvo_public_key_original_data(const TarvoPublicKey* key, size_t* length) {
    return PublicKeyFunctions::originalData(key, length, __func__);
}
char* tarvo_public_key_pem_string(const TarvoPublicKey* key, TarvoError* error) {
    return PublicKeyFunctions::pemString(key, error, __func__);
}
uint8_t* tarvo_public_key_data(const TarvoPublicKey* key, size_t* length, TarvoError* error) {
    return PublicKeyFunctions::data(key, length, error, __func__);
}
char* tarvo_public_key_base64_string(const TarvoPublicKey* key, TarvoError* error) {
    return PublicKeyFunctions::base64String(key, error, __func__);
}
TarvoPublicKey** tarvo_public_keys_with_pem_encoded(const char* pem) {
    const auto keys = tarvo::PublicKey::publicKeys(text(pem, __func__));
    auto** list = static_cast<TarvoPublicKey**>(std::calloc(keys.size() + 1, sizeof(TarvoPublicKey*)));
    if (!list) tarvo::foundation::fatalError("out of memory in the RSA layer");
    for (std::size_t i = 0; i < keys.size(); ++i) list[i] = PublicKeyFunctions::wrap(keys[i]);
    return list;
}
void tarvo_public_key_list_release(TarvoPublicKey** keys) {
    if (!keys) return;
    for (TarvoPublicKey** key = keys; *key; ++key) delete *key;
    std::free(keys);
}
void tarvo_public_key_release(TarvoPublicKey* key) {
    delete key;
}

// Private key.

TarvoPrivateKey* tarvo_private_key_init_with_data(const uint8_t* bytes, size_t length, TarvoError* error) {
    return PrivateKeyFunctions::initWithData(bytes, length, error, __func__);
}
TarvoPrivateKey* tarvo_private_key_init_with_reference(const TarvoKeyReference* reference,
                                                       TarvoError* error) {
    return PrivateKeyFunctions::initWithReference(reference, error, __func__);
}
TarvoPrivateKey* tarvo_private_key_init_with_base64_encoded(const char* base64, TarvoError* error) {
    return PrivateKeyFunctions::initWithBase64(base64, error, __func__);
}
TarvoPrivateKey* tarvo_private_key_init_with_pem_encoded(const char* pem, TarvoError* error) {
    return PrivateKeyFunctions::initWithPem(pem, error, __func__);
}
TarvoPrivateKey* tarvo_private_key_init_with_pem_named(const char* name, const char* bundle_path,
                                                       TarvoError* error) {
    return PrivateKeyFunctions::initWithPemNamed(name, bundle_path, error, __func__);
}
TarvoPrivateKey* tarvo_private_key_init_with_der_named(const char* name, const char* bundle_path,
                                                       TarvoError* error) {
    return PrivateKeyFunctions::initWithDerNamed(name, bundle_path, error, __func__);
}
TarvoKeyReference* tarvo_private_key_reference(const TarvoPrivateKey* key) {
    return PrivateKeyFunctions::reference(key, __func__);
}
uint8_t* tarvo_private_key_original_data(const TarvoPrivateKey* key, size_t* length) {
    return PrivateKeyFunctions::originalData(key, length, __func__);
}
char* tarvo_private_key_pem_string(const TarvoPrivateKey* key, TarvoError* error) {
    return PrivateKeyFunctions::pemString(key, error, __func__);
}
uint8_t* tarvo_private_key_data(const TarvoPrivateKey* key, size_t* length, TarvoError* error) {
    return PrivateKeyFunctions::data(key, length, error, __func__);
}
char* tarvo_private_key_base64_string(const TarvoPrivateKey* key, TarvoError* error) {
    return PrivateKeyFunctions::base64String(key, error, __func__);
}
void tarvo_private_key_release(TarvoPrivateKey* key) {
    delete key;
}

// Clear message.

TarvoClearMessage* tarvo_clear_message_init_with_data(const uint8_t* bytes, size_t length) {
    return new TarvoClearMessage{std::make_shared<tarvo::ClearMessage>(bytesIn(bytes, length, __func__))};
}
TarvoClearMessage* tarvo_clear_message_init_with_string(const char* string, unsigned long encoding,
                                                        TarvoError* error) {
    std::string value = text(string, __func__);
    return guarded(error, [&]() -> TarvoClearMessage* {
        return new TarvoClearMessage{std::make_shared<tarvo::ClearMessage>(value, encodingFrom(encoding))};
    });
}
TarvoClearMessage* tarvo_clear_message_init_with_base64_encoded(const char* base64, TarvoError* error) {
    std::string value = text(base64, __func__);
    return guarded(error, [&]() -> TarvoClearMessage* {
        return new TarvoClearMessage{tarvo::ClearMessage::fromBase64Encoded(value)};
    });
}
char* tarvo_clear_message_base64_string(const TarvoClearMessage* message) {
    return stringOut(require(message, __func__).value->base64String());
}
uint8_t* tarvo_clear_message_data(const TarvoClearMessage* message, size_t* length) {
    return bytesOut(require(message, __func__).value->data(), length);
}
char* tarvo_clear_message_string_with_encoding(const TarvoClearMessage* message, unsigned long encoding,
                                               TarvoError* error) {
    const auto& value = require(message, __func__).value;
    return guarded(error, [&]() -> char* {
        const std::string text = value->string(encodingFrom(encoding));
        // Cut at a NUL, the text would come back shorter than the message: refuse it instead.
        if (text.find('\0') != std::string::npos) throw TarvoRSAError::dataToStringConversionFailed();
        return stringOut(text);
    });
}
TarvoEncryptedMessage* tarvo_clear_message_encrypted_with(const TarvoClearMessage* message,
                                                          const TarvoPublicKey* key, uint32_t padding,
                                                          TarvoError* error) {
    const auto& value = require(message, __func__).value;
    const auto& publicKey = require(key, __func__).value;
    return guarded(error, [&]() -> TarvoEncryptedMessage* {
        return new TarvoEncryptedMessage{value->encrypted(*publicKey, padding)};
    });
}
TarvoSignature* tarvo_clear_message_signed_with(const TarvoClearMessage* message, const TarvoPrivateKey* key,
                                                long digest_type, TarvoError* error) {
    const auto& value = require(message, __func__).value;
    const auto& privateKey = require(key, __func__).value;
    return guarded(error, [&]() -> TarvoSignature* {
        tarvo::Signature::DigestType digestType{};
        if (!digestTypeFrom(digest_type, digestType))
            throw TarvoRSAError::signatureCreateFailed(tarvo::security::status::param);
        return new TarvoSignature{value->signedWith(*privateKey, digestType)};
    });
}
TarvoVerificationResult* tarvo_clear_message_verify_with(const TarvoClearMessage* message,
                                                         const TarvoPublicKey* key,
                                                         const TarvoSignature* signature, long digest_type,
                                                         TarvoError* error) {
    const auto& value = require(message, __func__).value;
    const auto& publicKey = require(key, __func__).value;
    const auto& signatureValue = require(signature, __func__).value;
    return guarded(error, [&]() -> TarvoVerificationResult* {
        tarvo::Signature::DigestType digestType{};
        if (!digestTypeFrom(digest_type, digestType))
            throw TarvoRSAError::signatureVerifyFailed(tarvo::security::status::param);
        return new TarvoVerificationResult{value->verify(*publicKey, *signatureValue, digestType)};
    });
}
void tarvo_clear_message_release(TarvoClearMessage* message) {
    delete message;
}

// Encrypted message.

TarvoEncryptedMessage* tarvo_encrypted_message_init_with_data(const uint8_t* bytes, size_t length) {
    return new TarvoEncryptedMessage{
        std::make_shared<tarvo::EncryptedMessage>(bytesIn(bytes, length, __func__))};
}
TarvoEncryptedMessage* tarvo_encrypted_message_init_with_base64_encoded(const char* base64,
                                                                        TarvoError* error) {
    std::string value = text(base64, __func__);
    return guarded(error, [&]() -> TarvoEncryptedMessage* {
        return new TarvoEncryptedMessage{tarvo::EncryptedMessage::fromBase64Encoded(value)};
    });
}
char* tarvo_encrypted_message_base64_string(const TarvoEncryptedMessage* message) {
    return stringOut(require(message, __func__).value->base64String());
}
uint8_t* tarvo_encrypted_message_data(const TarvoEncryptedMessage* message, size_t* length) {
    return bytesOut(require(message, __func__).value->data(), length);
}
TarvoClearMessage* tarvo_encrypted_message_decrypted_with(const TarvoEncryptedMessage* message,
                                                          const TarvoPrivateKey* key, uint32_t padding,
                                                          TarvoError* error) {
    const auto& value = require(message, __func__).value;
    const auto& privateKey = require(key, __func__).value;
    return guarded(error, [&]() -> TarvoClearMessage* {
        return new TarvoClearMessage{value->decrypted(*privateKey, padding)};
    });
}
void tarvo_encrypted_message_release(TarvoEncryptedMessage* message) {
    delete message;
}

// Signature.

TarvoSignature* tarvo_signature_init_with_data(const uint8_t* bytes, size_t length) {
    return new TarvoSignature{std::make_shared<tarvo::Signature>(bytesIn(bytes, length, __func__))};
}
TarvoSignature* tarvo_signature_init_with_base64_encoded(const char* base64, TarvoError* error) {
    std::string value = text(base64, __func__);
    return guarded(error, [&]() -> TarvoSignature* {
        return new TarvoSignature{tarvo::Signature::fromBase64Encoded(value)};
    });
}
char* tarvo_signature_base64_string(const TarvoSignature* signature) {
    return stringOut(require(signature, __func__).value->base64String());
}
uint8_t* tarvo_signature_data(const TarvoSignature* signature, size_t* length) {
    return bytesOut(require(signature, __func__).value->data(), length);
}
void tarvo_signature_release(TarvoSignature* signature) {
    delete signature;
}

// Verification result.

bool tarvo_verification_result_is_successful(const TarvoVerificationResult* result) {
    return require(result, __func__).isSuccessful;
}
void tarvo_verification_result_release(TarvoVerificationResult* result) {
    delete result;
}

}  // extern "C"
