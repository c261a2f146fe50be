/*
 * Assembles the description of a purchase from its parts and supplies the signature that goes with
 * it. The constructors move their arguments into place without checking them. The signature is
 * either the one given with the data or a SHA-512 hash over operation fields and a key found by
 * the merchant identifier.
 */
#include "tarvo/model/ModelMerchant.h"

#include <utility>

#include "tarvo/platform/foundation/Log.h"
#include "tarvo/util/Sha512.h"

namespace tarvo {

// Parameters share the members' names: inside the parentheses the name means the parameter. Code
// added to a constructor body would see the moved-from parameter, so use this-> there.
ModelMerchantDataOperationCurrency::ModelMerchantDataOperationCurrency(std::string code, std::string symbol)
    : code(std::move(code)), symbol(std::move(symbol)) {}

// The amount stays text and enters the signature exactly as given, so "10.5" and "10.50" produce
// different hashes.
ModelMerchantDataOperation::ModelMerchantDataOperation(std::string operationNumber, std::string amount,
                                                       ModelMerchantDataOperationCurrency currency,
                                                       std::string productDescription)
    : operationNumber(std::move(operationNumber)),
      amount(std::move(amount)),
      currency(std::move(currency)),
      productDescription(std::move(productDescription)) {}

ModelMerchantDataPerson::ModelMerchantDataPerson(std::string firstName, std::string lastName,
                                                 std::string email, std::string address, std::string zip,
                                                 std::string city, std::string state, std::string country,
                                                 std::string phone)
    : firstName(std::move(firstName)),
      lastName(std::move(lastName)),
      email(std::move(email)),
      address(std::move(address)),
      zip(std::move(zip)),
      city(std::move(city)),
      state(std::move(state)),
      country(std::move(country)),
      phone(std::move(phone)) {}

// An empty `signature` is the cue for getSignature to compute one.
ModelMerchantData::ModelMerchantData(ModelMerchantDataOperation operation,
                                     std::optional<ModelMerchantDataPerson> shipping,
                                     std::optional<ModelMerchantDataPerson> billing,
                                     std::optional<ModelMerchantDataPerson> customer, std::string signature)
    : operation(std::move(operation)),
      shipping(std::move(shipping)),
      billing(std::move(billing)),
      customer(std::move(customer)),
      signature(std::move(signature)) {}

ModelMerchantSettings::ModelMerchantSettings(std::string locale, std::string identifier,
                                             std::vector<std::string> brands)
    : locale(std::move(locale)), identifier(std::move(identifier)), brands(std::move(brands)) {}

ModelMerchantFeaturesWallet::ModelMerchantFeaturesWallet(std::string userCommerce)
    : userCommerce(std::move(userCommerce)) {}

ModelMerchantFeaturesReserved::ModelMerchantFeaturesReserved(std::string name, std::string value)
    : name(std::move(name)), value(std::move(value)) {}

ModelMerchantFeatures::ModelMerchantFeatures(ModelMerchantFeaturesWallet wallet,
                                             std::vector<ModelMerchantFeaturesReserved> reserved,
                                             bool planQuota)
    : wallet(std::move(wallet)), reserved(std::move(reserved)), planQuota(planQuota) {}

ModelMerchant::ModelMerchant(ModelMerchantData data, ModelMerchantSettings settings,
                             ModelMerchantFeatures features)
    : data(std::move(data)), settings(std::move(settings)), features(std::move(features)) {}

// A given signature is returned unchanged, and then neither the operation fields nor the key table
// is consulted.
std::string ModelMerchant::getSignature() const {
    if (!data.signature.empty()) {
        foundation::log("exists data.signature");
        return data.signature;
    }
    // The order of the parts is fixed: number "A1", amount "500", code "USD" and key "k9" are
    // hashed as "A1500USDk9".
    const auto& operation = data.operation;
    // Joined without separators: the engine computes the same text on its side.
    return sha512Hex(operation.operationNumber + operation.amount + operation.currency.code +
                     signatureKey(settings.identifier));
}

// Searches the table in order, so the first entry wins if an identifier occurs twice. An unknown
// identifier gives empty text, not an error, and the hash then covers just the three operation
// fields.
std::string ModelMerchant::signatureKey(const std::string& merchantId) const {
    for (const auto& entry : getIdentifiers()) {
        if (entry.key == merchantId) return entry.value;
    }
    return {};
}

}  // namespace tarvo
