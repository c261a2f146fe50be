#include "tarvo/model/ModelOrder.h"

namespace tarvo {

namespace {
std::string valueOrEmpty(const std::optional<std::string>& text) {
    return text ? *text : std::string();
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

}  // namespace tarvo
