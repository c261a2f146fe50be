#pragma once

#include <optional>
#include <string>
#include <tuple>

#include "tarvo/platform/foundation/JsonDecoder.h"

namespace tarvo {

// The acquirer's verdict on the card.
struct ModelPaymentResponse {
    bool accepted = false;
    std::string resultCode;
    std::string resultMessage;

    static auto jsonFields() {
        using R = ModelPaymentResponse;
        using foundation::jsonField;
        return std::make_tuple(jsonField("accepted", &R::accepted), jsonField("resultCode", &R::resultCode),
                               jsonField("resultMessage", &R::resultMessage));
    }
};

// The reply to POST "/payment/authorize", handed to the host. `success` says the engine processed the
// request; whether the payment went through is `payment->accepted`.
struct ModelPayment {
    bool success = false;
    std::string messageCode;
    std::string message;
    std::optional<ModelPaymentResponse> payment;

    static auto jsonFields() {
        using R = ModelPayment;
        using foundation::jsonField;
        return std::make_tuple(jsonField("success", &R::success), jsonField("messageCode", &R::messageCode),
                               jsonField("message", &R::message), jsonField("payment", &R::payment));
    }
};

}  // namespace tarvo
