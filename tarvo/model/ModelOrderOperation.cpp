/*
 * Sorts an operation into ecommerce or moto by its business-service text, ignoring the case of
 * ASCII letters.
 */
#include "tarvo/model/ModelOrderOperation.h"

namespace tarvo {

std::string model_detail::asciiLowercased(std::string text) {
    for (auto& c : text) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return text;
}

TypeBusinessService ModelOrderOperationSettings::isBusinessService() const {
    if (!businessService) return TypeBusinessService::ecommerce;
    // Present but empty text gives moto here, whereas ModelOrder::getBusinessService answers
    // "ECOMMERCE" for it.
    return model_detail::asciiLowercased(*businessService) == "ecommerce" ? TypeBusinessService::ecommerce
                                                                          : TypeBusinessService::moto;
}

}  // namespace tarvo
