/*
 * Holds the operation part of an order reply as nested plain structs, each of which lists its JSON
 * keys and target members in a static jsonFields() for the decoder. The tree runs from
 * ModelOrderOperation down to the amount and customer, the settings, and the optional features
 * with their wallet. ModelOrder reads the merchant, number, business service and wallet user code
 * from it. The texts are optionals, so absent and empty stay distinct until a reader folds them
 * together.
 */
#pragma once

#include <optional>
#include <string>
#include <tuple>

#include "tarvo/model/TypeBusinessService.h"
#include "tarvo/platform/foundation/JsonDecoder.h"

namespace tarvo {

// The operation the payment engine opened for the order, decoded from the order reply's "operation".
// Texts are kept exactly as sent.

struct ModelOrderOperationCustomer {
    std::optional<std::string> name;
    std::optional<std::string> lastname;
    std::optional<std::string> email;
    std::optional<std::string> address;
    std::optional<std::string> zip;
    std::optional<std::string> city;
    std::optional<std::string> state;
    std::optional<std::string> country;
    std::optional<std::string> phone;

    static auto jsonFields() {
        using R = ModelOrderOperationCustomer;
        using foundation::jsonField;
        // The key is "lastname", in lower case throughout, while ModelMerchantDataPerson calls its
        // field lastName; the first argument has to match the reply, not the host's model.
        return std::make_tuple(
            jsonField("name", &R::name), jsonField("lastname", &R::lastname), jsonField("email", &R::email),
            jsonField("address", &R::address), jsonField("zip", &R::zip), jsonField("city", &R::city),
            jsonField("state", &R::state), jsonField("country", &R::country), jsonField("phone", &R::phone));
    }
};

struct ModelOrderOperationOperation {
    std::optional<std::string> number;
    // Staying text, an amount such as "10.50" keeps its final zero, which a number would lose.
    std::optional<std::string> amount;
    std::optional<std::string> currencyCode;
    std::optional<std::string> currencyNumeric;
    std::optional<std::string> productDescription;
    // Not optional, so readers reach it without a check; it starts with all nine fields absent.
    ModelOrderOperationCustomer customer;

    static auto jsonFields() {
        using R = ModelOrderOperationOperation;
        using foundation::jsonField;
        return std::make_tuple(
            jsonField("number", &R::number), jsonField("amount", &R::amount),
            jsonField("currencyCode", &R::currencyCode), jsonField("currencyNumeric", &R::currencyNumeric),
            jsonField("productDescription", &R::productDescription), jsonField("customer", &R::customer));
    }
};

struct ModelOrderOperationSettings {
    std::optional<std::string> designID;
    std::optional<std::string> typeDesign;
    std::optional<std::string> businessService;

    // `ecommerce` when absent or "ecommerce" in any letter case; `moto` for every other text.
    TypeBusinessService isBusinessService() const;

    static auto jsonFields() {
        using R = ModelOrderOperationSettings;
        using foundation::jsonField;
        return std::make_tuple(jsonField("designID", &R::designID), jsonField("typeDesign", &R::typeDesign),
                               jsonField("businessService", &R::businessService));
    }
};

struct ModelOrderOperationFeaturesWallet {
    std::optional<std::string> userCode;

    static auto jsonFields() {
        return std::make_tuple(
            foundation::jsonField("userCode", &ModelOrderOperationFeaturesWallet::userCode));
    }
};

struct ModelOrderOperationFeatures {
    // The second of two optional levels: ModelOrder::getUserCode tests features, then wallet,
    // before it reads the code, and returns empty text when either is absent.
    std::optional<ModelOrderOperationFeaturesWallet> wallet;

    static auto jsonFields() {
        return std::make_tuple(foundation::jsonField("wallet", &ModelOrderOperationFeatures::wallet));
    }
};

struct ModelOrderOperation {
    // Comes first in the text that ModelOrder::signature hashes, ahead of the wallet user code, so
    // altering it, even in letter case, changes that digest.
    std::optional<std::string> merchant;
    ModelOrderOperationOperation operation;
    // Default-constructed settings have no business service and therefore count as ecommerce.
    ModelOrderOperationSettings settings;
    std::optional<ModelOrderOperationFeatures> features;

    static auto jsonFields() {
        using R = ModelOrderOperation;
        using foundation::jsonField;
        return std::make_tuple(jsonField("merchant", &R::merchant), jsonField("operation", &R::operation),
                               jsonField("settings", &R::settings), jsonField("features", &R::features));
    }
};

namespace model_detail {
// ASCII lower-casing. It decides exactly like full Unicode lower-casing wherever the result is compared
// with "ecommerce" or "moto": no non-ASCII character lower-cases to one of their letters.
std::string asciiLowercased(std::string text);
}  // namespace model_detail

}  // namespace tarvo
