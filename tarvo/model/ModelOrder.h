#pragma once

#include <optional>
#include <string>
#include <tuple>

#include "tarvo/model/ModelOrderOperation.h"
#include "tarvo/model/ModelViewSettings.h"
#include "tarvo/platform/foundation/JsonDecoder.h"

namespace tarvo {

// The order the payment engine returns for POST "/payment/operation". Screens read it through the
// accessors, which fold absent or empty values into empty text, none or false.
struct ModelOrder {
    bool success = false;
    std::string messageCode;
    std::string message;
    std::optional<ModelOrderOperation> operation;
    std::optional<ModelViewSettings> viewSettings;

    // operation.merchant, or empty text.
    std::string getMerchantId() const;
    // operation.operation.number, or empty text.
    std::string getOperationNumber() const;
    // operation.features.wallet.userCode, or empty text.
    std::string getUserCode() const;
    // Whether getUserCode() is non-empty.
    bool existtUserCode() const;
    // "MOTO" when the business service is "moto" in any letter case, otherwise "ECOMMERCE".
    std::string getBusinessService() const;
    // viewSettings.publicKey when non-empty, else none.
    std::optional<std::string> getPublicKey() const;
    // viewSettings.signature, or empty text.
    std::string signaturePay() const;
    // The wallet-request signature: SHA-512 hex of merchant, wallet user code and the device's vendor
    // identifier, RSA-encrypted (PKCS#1) with the order's public key, in base64. Empty text when there is
    // no public key (silently) or when a step fails, the vendor identifier included (one "err_signature: "
    // line). Padding is random, so every call gives a different text.
    std::string signature() const;

    static auto jsonFields() {
        using R = ModelOrder;
        using foundation::jsonField;
        return std::make_tuple(jsonField("success", &R::success), jsonField("messageCode", &R::messageCode),
                               jsonField("message", &R::message), jsonField("operation", &R::operation),
                               jsonField("viewSettings", &R::viewSettings));
    }
};

}  // namespace tarvo
