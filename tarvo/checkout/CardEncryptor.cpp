/*
 * Encrypts values with a public key that is parsed once, in the constructor, and reused by later
 * calls. Failures are logged rather than thrown on, and leave empty strings in the result, which
 * keeps the input's order and count.
 */
#include "tarvo/checkout/CardEncryptor.h"

#include <exception>

#include "tarvo/checkout/OrderEncryption.h"
#include "tarvo/platform/foundation/Log.h"

namespace tarvo {

CardEncryptor::CardEncryptor(const std::optional<std::string>& publicKeyPem)
    : hasKeyText_(publicKeyPem.has_value()) {
    if (!publicKeyPem) return;
    try {
        key_ = PublicKey::fromPemEncoded(*publicKeyPem);
    } catch (const std::exception& error) {
        // Kept for later, because the label to log it under only arrives with a call to encrypted.
        keyError_ = error.what();
    }
}

std::vector<std::string> CardEncryptor::encrypted(std::string_view errorLabel,
                                                  const std::vector<std::string>& clear) const {
    std::vector<std::string> crypts(clear.size());
    // No key text at all is not logged, unlike a key that failed to parse.
    if (!hasKeyText_) return crypts;
    if (!key_) {
        foundation::log(errorLabel, keyError_);
        return crypts;
    }
    try {
        // A throw ends the loop: earlier results stay, while the failed value and those after it
        // remain empty.
        for (std::size_t i = 0; i < clear.size(); ++i) crypts[i] = encryptedBase64(*key_, clear[i]);
    } catch (const std::exception& error) {
        foundation::log(errorLabel, error.what());
    }
    return crypts;
}

std::string CardEncryptor::encrypted(std::string_view errorLabel, const std::string& clear) const {
    return encrypted(errorLabel, std::vector<std::string>{clear}).front();
}

}  // namespace tarvo
