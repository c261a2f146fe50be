/*
 * Parses the order's key once and turns clear texts into encrypted base64, keeping standard
 * exceptions inside: a parsing error is stored as text until a step needs the key, an encryption
 * error is logged at once. The single-value call goes through the list version, so both fail
 * alike.
 */
#include "tarvo/model/CardEncryptor.h"

#include <exception>

#include "tarvo/platform/foundation/Log.h"
#include "tarvo/rsa/ClearMessage.h"
#include "tarvo/rsa/EncryptedMessage.h"

namespace tarvo {

namespace {

// `clear` as UTF-8, encrypted with `key`, in base64. Throws TarvoRSAError.
std::string encryptedBase64(const PublicKey& key, const std::string& clear) {
    return ClearMessage(clear, foundation::StringEncoding::utf8)
        .encrypted(key, padding::PKCS1)
        ->base64String();
}

}  // namespace

CardEncryptor::CardEncryptor(const std::optional<std::string>& publicKeyPem)
    : hasKeyText_(publicKeyPem.has_value()) {
    if (!publicKeyPem) return;
    try {
        key_ = PublicKey::fromPemEncoded(*publicKeyPem);
    } catch (const std::exception& error) {
        keyError_ = error.what();
    }
}

std::vector<std::string> CardEncryptor::encrypted(std::string_view errorLabel,
                                                  const std::vector<std::string>& clear) const {
    // Sized up front so result i belongs to text i even when a step stops early: if the second of
    // three fails, the last two stay empty.
    std::vector<std::string> crypts(clear.size());
    if (!hasKeyText_) return crypts;
    if (!key_) {
        foundation::log(errorLabel, keyError_);
        return crypts;
    }
    try {
        for (std::size_t i = 0; i < clear.size(); ++i) crypts[i] = encryptedBase64(*key_, clear[i]);
    } catch (const std::exception& error) {
        foundation::log(errorLabel, error.what());
    }
    return crypts;
}

std::string CardEncryptor::encrypted(std::string_view errorLabel, const std::string& clear) const {
    // front() is valid because the result is as long as the list passed in, here one.
    return encrypted(errorLabel, std::vector<std::string>{clear}).front();
}

}  // namespace tarvo
