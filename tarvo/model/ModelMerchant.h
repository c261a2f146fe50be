#pragma once

#include <optional>
#include <string>
#include <vector>

#include "tarvo/model/KeyValue.h"

namespace tarvo {

// The host's description of one purchase and its commerce. The host builds these records with their
// constructors (fields in declaration order); the library only reads them.

struct ModelMerchantDataOperationCurrency {
    std::string code;
    std::string symbol;

    ModelMerchantDataOperationCurrency() = default;
    ModelMerchantDataOperationCurrency(std::string code, std::string symbol);
};

struct ModelMerchantDataOperation {
    std::string operationNumber;
    std::string amount;  // as the host wrote it; never parsed
    ModelMerchantDataOperationCurrency currency;
    std::string productDescription;

    ModelMerchantDataOperation() = default;
    ModelMerchantDataOperation(std::string operationNumber, std::string amount,
                               ModelMerchantDataOperationCurrency currency, std::string productDescription);
};

// Built from nine texts, so a person made by the host has all nine fields present (possibly empty).
struct ModelMerchantDataPerson {
    std::optional<std::string> firstName;
    std::optional<std::string> lastName;
    std::optional<std::string> email;
    std::optional<std::string> address;
    std::optional<std::string> zip;
    std::optional<std::string> city;
    std::optional<std::string> state;
    std::optional<std::string> country;
    std::optional<std::string> phone;

    ModelMerchantDataPerson() = default;
    ModelMerchantDataPerson(std::string firstName, std::string lastName, std::string email,
                            std::string address, std::string zip, std::string city, std::string state,
                            std::string country, std::string phone);
};

struct ModelMerchantData {
    ModelMerchantDataOperation operation;
    std::optional<ModelMerchantDataPerson> shipping;
    std::optional<ModelMerchantDataPerson> billing;
    std::optional<ModelMerchantDataPerson> customer;
    std::string signature;  // the host's own signature; empty lets the library compute it

    ModelMerchantData() = default;
    ModelMerchantData(ModelMerchantDataOperation operation, std::optional<ModelMerchantDataPerson> shipping,
                      std::optional<ModelMerchantDataPerson> billing,
                      std::optional<ModelMerchantDataPerson> customer, std::string signature);
};

struct ModelMerchantSettings {
    std::string locale;
    std::string identifier;  // the commerce identifier: "merchant" header and signing-key look-up
    std::optional<std::vector<std::string>> brands;

    ModelMerchantSettings() = default;
    ModelMerchantSettings(std::string locale, std::string identifier, std::vector<std::string> brands);
};

struct ModelMerchantFeaturesWallet {
    std::string userCommerce;

    ModelMerchantFeaturesWallet() = default;
    explicit ModelMerchantFeaturesWallet(std::string userCommerce);
};

struct ModelMerchantFeaturesReserved {
    std::string name;
    std::string value;

    ModelMerchantFeaturesReserved() = default;
    ModelMerchantFeaturesReserved(std::string name, std::string value);
};

struct ModelMerchantFeatures {
    ModelMerchantFeaturesWallet wallet;
    std::vector<ModelMerchantFeaturesReserved> reserved;
    bool planQuota = false;

    ModelMerchantFeatures() = default;
    ModelMerchantFeatures(ModelMerchantFeaturesWallet wallet,
                          std::vector<ModelMerchantFeaturesReserved> reserved, bool planQuota);
};

struct ModelMerchant {
    ModelMerchantData data;
    ModelMerchantSettings settings;
    ModelMerchantFeatures features;

    ModelMerchant() = default;
    ModelMerchant(ModelMerchantData data, ModelMerchantSettings settings, ModelMerchantFeatures features);

    // The order request's signature: the host's own when it has at least one character, otherwise the
    // SHA-512 hex of operation number, amount, currency code and the commerce's key, joined as they are.
    std::string getSignature() const;

    // The signing key of a commerce identifier (exact text match, first entry wins), or empty text.
    std::string signatureKey(const std::string& merchantId) const;

    // A fresh copy of the built-in table of commerce identifiers and their signing keys.
    static std::vector<KeyValue> getIdentifiers();
};

}  // namespace tarvo
