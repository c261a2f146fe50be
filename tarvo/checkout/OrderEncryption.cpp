/*
 * Parses an order's key and encrypts text with it; a null key means the order has no key text and
 * must be ruled out before calling encryptedBase64.
 */
#include "tarvo/checkout/OrderEncryption.h"

#include "tarvo/rsa/ClearMessage.h"
#include "tarvo/rsa/EncryptedMessage.h"

namespace tarvo {

std::shared_ptr<PublicKey> orderPublicKey(const ModelOrder& order) {
    const auto pem = order.getPublicKey();
    if (!pem) return nullptr;
    return PublicKey::fromPemEncoded(*pem);
}

std::string encryptedBase64(const PublicKey& key, const std::string& clear) {
    return ClearMessage(clear, foundation::StringEncoding::utf8)
        .encrypted(key, padding::PKCS1)
        ->base64String();
}

}  // namespace tarvo
