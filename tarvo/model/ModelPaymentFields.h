#pragma once

#include <optional>
#include <string>
#include <tuple>

#include "tarvo/model/StatusField.h"
#include "tarvo/platform/foundation/JsonDecoder.h"

namespace tarvo {

// Which card-holder fields the payment engine wants for a BIN (reply of "/payment/paymentFields/").
// Each status: absent or empty undefined, "1" hidden, "2" visible, any other text editable.
struct ModelPaymentFields {
    bool success = false;
    std::string messageCode;
    std::string message;
    std::optional<std::string> cardHolderEmail;
    std::optional<std::string> cardHolderName;
    std::optional<std::string> cardHolderDocument;

    StatusField statusHolderName() const;
    StatusField statusDocument() const;
    StatusField statusEmail() const;

    static auto jsonFields() {
        using R = ModelPaymentFields;
        using foundation::jsonField;
        return std::make_tuple(jsonField("success", &R::success), jsonField("messageCode", &R::messageCode),
                               jsonField("message", &R::message),
                               jsonField("cardHolderEmail", &R::cardHolderEmail),
                               jsonField("cardHolderName", &R::cardHolderName),
                               jsonField("cardHolderDocument", &R::cardHolderDocument));
    }
};

}  // namespace tarvo
