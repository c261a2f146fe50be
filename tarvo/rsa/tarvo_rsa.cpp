#include "tarvo/rsa/tarvo_rsa.h"

#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <system_error>
#include <vector>

#include "tarvo/platform/foundation/Bundle.h"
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

// A NULL where the interface needs a value: reported, never dereferenced.
struct InvalidArgument {};

template <typename T>
const T& require(const T* handle) {
    if (!handle) throw InvalidArgument{};
    return *handle;
}

std::string text(const char* value) {
    return std::string(&require(value));
}

Data bytesIn(const uint8_t* bytes, size_t length) {
    if (!length) return {};
    require(bytes);
    return Data(bytes, bytes + length);
}

void report(TarvoError* error, const char* domain, long code) {
    if (error) *error = TarvoError{domain, code};
}

// Runs `body`, argument conversion included; whatever it throws becomes the out-parameter and a zero
// result. Nothing thrown crosses into C, and nothing here stops the host.
template <typename Body>
auto guarded(TarvoError* error, Body&& body) noexcept -> decltype(body()) {
    try {
        return body();
    } catch (const InvalidArgument&) {
        report(error, TARVO_INTERFACE_ERROR_DOMAIN, TARVO_INTERFACE_ERROR_INVALID_ARGUMENT);
    } catch (const TarvoRSAError& rsaError) {
        report(error, TARVO_RSA_ERROR_DOMAIN, rsaError.code());
    } catch (const std::system_error& fileError) {
        report(error, TARVO_FILE_ERROR_DOMAIN, fileError.code().value());
    } catch (...) {
        report(error, TARVO_INTERFACE_ERROR_DOMAIN, TARVO_INTERFACE_ERROR_INTERNAL);
    }
    return {};
}

char* stringOut(const std::string& value) {
    char* out = static_cast<char*>(std::malloc(value.size() + 1));
    if (!out) throw std::bad_alloc();
    std::memcpy(out, value.c_str(), value.size() + 1);
    return out;
}

// Never NULL, even for no bytes, so NULL keeps meaning "absent" or "failed".
uint8_t* bytesOut(const Data& value, size_t* length) {
    auto* out = static_cast<uint8_t*>(std::malloc(value.empty() ? 1 : value.size()));
    if (!out) throw std::bad_alloc();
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

    static Handle* initWithData(const uint8_t* bytes, size_t length, TarvoError* error) {
        return guarded(error, [&]() -> Handle* { return wrap(K::fromData(bytesIn(bytes, length))); });
    }
    static Handle* initWithReference(const TarvoKeyReference* reference, TarvoError* error) {
        return guarded(error, [&]() -> Handle* { return wrap(K::fromReference(require(reference).value)); });
    }
    static Handle* initWithBase64(const char* base64, TarvoError* error) {
        return guarded(error, [&]() -> Handle* { return wrap(K::fromBase64Encoded(text(base64))); });
    }
    static Handle* initWithPem(const char* pem, TarvoError* error) {
        return guarded(error, [&]() -> Handle* { return wrap(K::fromPemEncoded(text(pem))); });
    }
    static Handle* initWithPemNamed(const char* name, const char* bundlePath, TarvoError* error) {
        return guarded(error, [&]() -> Handle* {
            const tarvo::foundation::Bundle bundle(text(bundlePath));
            return wrap(K::fromPemNamed(text(name), bundle));
        });
    }
    static Handle* initWithDerNamed(const char* name, const char* bundlePath, TarvoError* error) {
        return guarded(error, [&]() -> Handle* {
            const tarvo::foundation::Bundle bundle(text(bundlePath));
            return wrap(K::fromDerNamed(text(name), bundle));
        });
    }
    static TarvoKeyReference* reference(const Handle* key) {
        return guarded(nullptr, [&]() -> TarvoKeyReference* {
            return new TarvoKeyReference{require(key).value->reference()};
        });
    }
    static uint8_t* originalData(const Handle* key, size_t* length) {
        if (length) *length = 0;
        return guarded(nullptr, [&]() -> uint8_t* {
            const auto& original = require(key).value->originalData();
            return original ? bytesOut(*original, length) : nullptr;
        });
    }
    static char* pemString(const Handle* key, TarvoError* error) {
        return guarded(error, [&]() -> char* { return stringOut(require(key).value->pemString()); });
    }
    static uint8_t* data(const Handle* key, size_t* length, TarvoError* error) {
        return guarded(error, [&]() -> uint8_t* { return bytesOut(require(key).value->data(), length); });
    }
    static char* base64String(const Handle* key, TarvoError* error) {
        return guarded(error, [&]() -> char* { return stringOut(require(key).value->base64String()); });
    }
};

using PublicKeyFunctions = KeyFunctions<TarvoPublicKey, tarvo::PublicKey>;
using PrivateKeyFunctions = KeyFunctions<TarvoPrivateKey, tarvo::PrivateKey>;

}  // namespace

extern "C" {

void tarvo_string_free(char* string) noexcept {
    std::free(string);
}
void tarvo_bytes_free(uint8_t* bytes) noexcept {
    std::free(bytes);
}

bool tarvo_digest_type_init_with_raw_value(long raw_value, TarvoDigestType* digest_type) noexcept {
    tarvo::Signature::DigestType value{};
    if (!digestTypeFrom(raw_value, value)) return false;
    if (digest_type) *digest_type = static_cast<TarvoDigestType>(raw_value);
    return true;
}

void tarvo_key_reference_release(TarvoKeyReference* reference) noexcept {
    delete reference;
}

// Public key.

TarvoPublicKey* tarvo_public_key_init_with_data(const uint8_t* bytes, size_t length,
                                                TarvoError* error) noexcept {
    return PublicKeyFunctions::initWithData(bytes, length, error);
}
TarvoPublicKey* tarvo_public_key_init_with_reference(const TarvoKeyReference* reference,
                                                     TarvoError* error) noexcept {
    return PublicKeyFunctions::initWithReference(reference, error);
}
TarvoPublicKey* tarvo_public_key_init_with_base64_encoded(const char* base64, TarvoError* error) noexcept {
    return PublicKeyFunctions::initWithBase64(base64, error);
}
TarvoPublicKey* tarvo_public_key_init_with_pem_encoded(const char* pem, TarvoError* error) noexcept {
    return PublicKeyFunctions::initWithPem(pem, error);
}
TarvoPublicKey* tarvo_public_key_init_with_pem_named(const char* name, const char* bundle_path,
                                                     TarvoError* error) noexcept {
    return PublicKeyFunctions::initWithPemNamed(name, bundle_path, error);
}
TarvoPublicKey* tarvo_public_key_init_with_der_named(const char* name, const char* bundle_path,
                                                     TarvoError* error) noexcept {
    return PublicKeyFunctions::initWithDerNamed(name, bundle_path, error);
}
TarvoKeyReference* tarvo_public_key_reference(const TarvoPublicKey* key) noexcept {
    return PublicKeyFunctions::reference(key);
}
uint8_t* tarvo_public_key_original_data(const TarvoPublicKey* key, size_t* length) noexcept {
    return PublicKeyFunctions::originalData(key, length);
}
char* tarvo_public_key_pem_string(const TarvoPublicKey* key, TarvoError* error) noexcept {
    return PublicKeyFunctions::pemString(key, error);
}
uint8_t* tarvo_public_key_data(const TarvoPublicKey* key, size_t* length, TarvoError* error) noexcept {
    return PublicKeyFunctions::data(key, length, error);
}
char* tarvo_public_key_base64_string(const TarvoPublicKey* key, TarvoError* error) noexcept {
    return PublicKeyFunctions::base64String(key, error);
}
TarvoPublicKey** tarvo_public_keys_with_pem_encoded(const char* pem) noexcept {
    auto** list = guarded(nullptr, [&]() -> TarvoPublicKey** {
        const auto keys = tarvo::PublicKey::publicKeys(text(pem));
        auto** out = static_cast<TarvoPublicKey**>(std::calloc(keys.size() + 1, sizeof(TarvoPublicKey*)));
        if (!out) throw std::bad_alloc();
        for (std::size_t i = 0; i < keys.size(); ++i) out[i] = PublicKeyFunctions::wrap(keys[i]);
        return out;
    });
    // Still a list (an empty one) for a NULL text, as promised; NULL only when no memory is left.
    return list ? list : static_cast<TarvoPublicKey**>(std::calloc(1, sizeof(TarvoPublicKey*)));
}
void tarvo_public_key_list_release(TarvoPublicKey** keys) noexcept {
    if (!keys) return;
    for (TarvoPublicKey** key = keys; *key; ++key) delete *key;
    std::free(keys);
}
void tarvo_public_key_release(TarvoPublicKey* key) noexcept {
    delete key;
}

// Private key.

TarvoPrivateKey* tarvo_private_key_init_with_data(const uint8_t* bytes, size_t length,
                                                  TarvoError* error) noexcept {
    return PrivateKeyFunctions::initWithData(bytes, length, error);
}
TarvoPrivateKey* tarvo_private_key_init_with_reference(const TarvoKeyReference* reference,
                                                       TarvoError* error) noexcept {
    return PrivateKeyFunctions::initWithReference(reference, error);
}
TarvoPrivateKey* tarvo_private_key_init_with_base64_encoded(const char* base64, TarvoError* error) noexcept {
    return PrivateKeyFunctions::initWithBase64(base64, error);
}
TarvoPrivateKey* tarvo_private_key_init_with_pem_encoded(const char* pem, TarvoError* error) noexcept {
    return PrivateKeyFunctions::initWithPem(pem, error);
}
TarvoPrivateKey* tarvo_private_key_init_with_pem_named(const char* name, const char* bundle_path,
                                                       TarvoError* error) noexcept {
    return PrivateKeyFunctions::initWithPemNamed(name, bundle_path, error);
}
TarvoPrivateKey* tarvo_private_key_init_with_der_named(const char* name, const char* bundle_path,
                                                       TarvoError* error) noexcept {
    return PrivateKeyFunctions::initWithDerNamed(name, bundle_path, error);
}
TarvoKeyReference* tarvo_private_key_reference(const TarvoPrivateKey* key) noexcept {
    return PrivateKeyFunctions::reference(key);
}
uint8_t* tarvo_private_key_original_data(const TarvoPrivateKey* key, size_t* length) noexcept {
    return PrivateKeyFunctions::originalData(key, length);
}
char* tarvo_private_key_pem_string(const TarvoPrivateKey* key, TarvoError* error) noexcept {
    return PrivateKeyFunctions::pemString(key, error);
}
uint8_t* tarvo_private_key_data(const TarvoPrivateKey* key, size_t* length, TarvoError* error) noexcept {
    return PrivateKeyFunctions::data(key, length, error);
}
char* tarvo_private_key_base64_string(const TarvoPrivateKey* key, TarvoError* error) noexcept {
    return PrivateKeyFunctions::base64String(key, error);
}
void tarvo_private_key_release(TarvoPrivateKey* key) noexcept {
    delete key;
}

// Clear message.

TarvoClearMessage* tarvo_clear_message_init_with_data(const uint8_t* bytes, size_t length) noexcept {
    return guarded(nullptr, [&]() -> TarvoClearMessage* {
        return new TarvoClearMessage{std::make_shared<tarvo::ClearMessage>(bytesIn(bytes, length))};
    });
}
TarvoClearMessage* tarvo_clear_message_init_with_string(const char* string, unsigned long encoding,
                                                        TarvoError* error) noexcept {
    return guarded(error, [&]() -> TarvoClearMessage* {
        return new TarvoClearMessage{
            std::make_shared<tarvo::ClearMessage>(text(string), encodingFrom(encoding))};
    });
}
TarvoClearMessage* tarvo_clear_message_init_with_base64_encoded(const char* base64,
                                                                TarvoError* error) noexcept {
    return guarded(error, [&]() -> TarvoClearMessage* {
        return new TarvoClearMessage{tarvo::ClearMessage::fromBase64Encoded(text(base64))};
    });
}
char* tarvo_clear_message_base64_string(const TarvoClearMessage* message) noexcept {
    return guarded(nullptr, [&]() -> char* { return stringOut(require(message).value->base64String()); });
}
uint8_t* tarvo_clear_message_data(const TarvoClearMessage* message, size_t* length) noexcept {
    return guarded(nullptr, [&]() -> uint8_t* { return bytesOut(require(message).value->data(), length); });
}
char* tarvo_clear_message_string_with_encoding(const TarvoClearMessage* message, unsigned long encoding,
                                               TarvoError* error) noexcept {
    return guarded(error, [&]() -> char* {
        const std::string text = require(message).value->string(encodingFrom(encoding));
        // Cut at a NUL, the text would come back shorter than the message: refuse it instead.
        if (text.find('\0') != std::string::npos) throw TarvoRSAError::dataToStringConversionFailed();
        return stringOut(text);
    });
}
TarvoEncryptedMessage* tarvo_clear_message_encrypted_with(const TarvoClearMessage* message,
                                                          const TarvoPublicKey* key, uint32_t padding,
                                                          TarvoError* error) noexcept {
    return guarded(error, [&]() -> TarvoEncryptedMessage* {
        return new TarvoEncryptedMessage{require(message).value->encrypted(*require(key).value, padding)};
    });
}
TarvoSignature* tarvo_clear_message_signed_with(const TarvoClearMessage* message, const TarvoPrivateKey* key,
                                                long digest_type, TarvoError* error) noexcept {
    return guarded(error, [&]() -> TarvoSignature* {
        const auto& value = require(message).value;
        const auto& privateKey = require(key).value;
        tarvo::Signature::DigestType digestType{};
        if (!digestTypeFrom(digest_type, digestType))
            throw TarvoRSAError::signatureCreateFailed(tarvo::security::status::param);
        return new TarvoSignature{value->signedWith(*privateKey, digestType)};
    });
}
TarvoVerificationResult* tarvo_clear_message_verify_with(const TarvoClearMessage* message,
                                                         const TarvoPublicKey* key,
                                                         const TarvoSignature* signature, long digest_type,
                                                         TarvoError* error) noexcept {
    return guarded(error, [&]() -> TarvoVerificationResult* {
        const auto& value = require(message).value;
        const auto& publicKey = require(key).value;
        const auto& signatureValue = require(signature).value;
        tarvo::Signature::DigestType digestType{};
        if (!digestTypeFrom(digest_type, digestType))
            throw TarvoRSAError::signatureVerifyFailed(tarvo::security::status::param);
        return new TarvoVerificationResult{value->verify(*publicKey, *signatureValue, digestType)};
    });
}
void tarvo_clear_message_release(TarvoClearMessage* message) noexcept {
    delete message;
}

// Encrypted message.

TarvoEncryptedMessage* tarvo_encrypted_message_init_with_data(const uint8_t* bytes, size_t length) noexcept {
    return guarded(nullptr, [&]() -> TarvoEncryptedMessage* {
        return new TarvoEncryptedMessage{std::make_shared<tarvo::EncryptedMessage>(bytesIn(bytes, length))};
    });
}
TarvoEncryptedMessage* tarvo_encrypted_message_init_with_base64_encoded(const char* base64,
                                                                        TarvoError* error) noexcept {
    return guarded(error, [&]() -> TarvoEncryptedMessage* {
        return new TarvoEncryptedMessage{tarvo::EncryptedMessage::fromBase64Encoded(text(base64))};
    });
}
char* tarvo_encrypted_message_base64_string(const TarvoEncryptedMessage* message) noexcept {
    return guarded(nullptr, [&]() -> char* { return stringOut(require(message).value->base64String()); });
}
uint8_t* tarvo_encrypted_message_data(const TarvoEncryptedMessage* message, size_t* length) noexcept {
    return guarded(nullptr, [&]() -> uint8_t* { return bytesOut(require(message).value->data(), length); });
}
TarvoClearMessage* tarvo_encrypted_message_decrypted_with(const TarvoEncryptedMessage* message,
                                                          const TarvoPrivateKey* key, uint32_t padding,
                                                          TarvoError* error) noexcept {
    return guarded(error, [&]() -> TarvoClearMessage* {
        return new TarvoClearMessage{require(message).value->decrypted(*require(key).value, padding)};
    });
}
void tarvo_encrypted_message_release(TarvoEncryptedMessage* message) noexcept {
    delete message;
}

// Signature.

TarvoSignature* tarvo_signature_init_with_data(const uint8_t* bytes, size_t length) noexcept {
    return guarded(nullptr, [&]() -> TarvoSignature* {
        return new TarvoSignature{std::make_shared<tarvo::Signature>(bytesIn(bytes, length))};
    });
}
TarvoSignature* tarvo_signature_init_with_base64_encoded(const char* base64, TarvoError* error) noexcept {
    return guarded(error, [&]() -> TarvoSignature* {
        return new TarvoSignature{tarvo::Signature::fromBase64Encoded(text(base64))};
    });
}
char* tarvo_signature_base64_string(const TarvoSignature* signature) noexcept {
    return guarded(nullptr, [&]() -> char* { return stringOut(require(signature).value->base64String()); });
}
uint8_t* tarvo_signature_data(const TarvoSignature* signature, size_t* length) noexcept {
    return guarded(nullptr, [&]() -> uint8_t* { return bytesOut(require(signature).value->data(), length); });
}
void tarvo_signature_release(TarvoSignature* signature) noexcept {
    delete signature;
}

// Verification result.

bool tarvo_verification_result_is_successful(const TarvoVerificationResult* result) noexcept {
    return result && result->isSuccessful;
}
void tarvo_verification_result_release(TarvoVerificationResult* result) noexcept {
    delete result;
}

}  // extern "C"
