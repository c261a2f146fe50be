#include "tarvo/model/ModelOrder.h"

#include "tarvo/model/CardEncryptor.h"
#include "tarvo/platform/foundation/Log.h"
#include "tarvo/platform/foundation/VendorIdentifier.h"
#include "tarvo/util/Sha512.h"

namespace tarvo {

namespace {
std::string valueOrEmpty(const std::optional<std::string>& text) {
    return text ? *text : std::string();
}

// The vendor identifier as the platform's UUID text gives it: upper-case hexadecimal. The wallet engine
// hashes that same text, so one written in lower case must not change the digest.
std::string uuidText(std::string identifier) {
    for (auto& c : identifier) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    return identifier;
}
}  // namespace

std::string ModelOrder::getMerchantId() const {
    return operation ? valueOrEmpty(operation->merchant) : std::string();
}

std::string ModelOrder::getOperationNumber() const {
    return operation ? valueOrEmpty(operation->operation.number) : std::string();
}

std::string ModelOrder::getUserCode() const {
    if (!operation || !operation->features || !operation->features->wallet) return {};
    return valueOrEmpty(operation->features->wallet->userCode);
}

bool ModelOrder::existtUserCode() const {
    return !getUserCode().empty();
}

std::string ModelOrder::getBusinessService() const {
    if (operation && operation->settings.businessService &&
        model_detail::asciiLowercased(*operation->settings.businessService) == "moto") {
        return "MOTO";
    }
    return "ECOMMERCE";
}

std::optional<std::string> ModelOrder::getPublicKey() const {
    if (!viewSettings || !viewSettings->publicKey || viewSettings->publicKey->empty()) return std::nullopt;
    return viewSettings->publicKey;
}

std::string ModelOrder::signaturePay() const {
    return viewSettings ? valueOrEmpty(viewSettings->signature) : std::string();
}

std::string ModelOrder::signature() const {
    const auto publicKey = getPublicKey();
    if (!publicKey) return {};
    const auto vendor = foundation::VendorIdentifier::shared().value();
    if (!vendor) {
        // The wallet engine would refuse a signature without the device, so send none rather than guess.
        foundation::log("err_signature: ", "no vendor identifier for this device");
        return {};
    }
    const auto digest = sha512Hex(getMerchantId() + getUserCode() + uuidText(*vendor));
    return CardEncryptor(publicKey).encrypted("err_signature: ", digest);
}

}  // namespace tarvo
