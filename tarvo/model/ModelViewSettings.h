#pragma once

#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "tarvo/model/StatusField.h"
#include "tarvo/platform/foundation/JsonDecoder.h"

namespace tarvo {

// One name/value attribute of a view-settings list.
struct Attribute {
    std::string name;
    std::string value;

    static auto jsonFields() {
        return std::make_tuple(foundation::jsonField("name", &Attribute::name),
                               foundation::jsonField("value", &Attribute::value));
    }
};

// The value of the first attribute named `key` (canonically equal text), or none.
std::optional<std::string> searchValByKeyOnDicOfList(const std::vector<Attribute>& lst,
                                                     const std::string& key);

// The shape the five attribute lists share; each list is its own type below.
struct ModelViewSettingsAttributeList {
    std::string name;
    std::vector<Attribute> attributes;

    static auto jsonFields() {
        using R = ModelViewSettingsAttributeList;
        return std::make_tuple(foundation::jsonField("name", &R::name),
                               foundation::jsonField("attributes", &R::attributes));
    }

  protected:
    // On when the attribute is exactly "Y"; `whenAbsent` when the list has no such attribute.
    bool isSwitchOn(const std::string& attribute, bool whenAbsent) const;
};

struct ModelViewSettingsDesign : ModelViewSettingsAttributeList {
    // "colorStatusBar": true when absent or "Y".
    bool statusBarIsBlack() const;
};

struct ModelViewSettingsEditableFields : ModelViewSettingsAttributeList {
    // "cardHolderName": "1" hidden, "2" visible, anything else (absent included) editable.
    StatusField statusCardHolderName() const;
    // "document": absent or "1" hidden, "2" visible, anything else editable.
    StatusField statusDocument() const;
    // "email": absent or "1" hidden, "2" visible, anything else editable.
    StatusField statusEmail() const;
};

struct ModelViewSettingsLayout : ModelViewSettingsAttributeList {};

struct ModelViewSettingsServices : ModelViewSettingsAttributeList {
    // "enableWallet": true when absent or "Y".
    bool enableWallet() const;
    // "enablePlanQuota": true only when "Y".
    bool enablePlanQuota() const;
};

struct ModelViewSettingsSettings : ModelViewSettingsAttributeList {
    // "paymentDynamicFields": true only when "Y".
    bool paymentDynamicFields() const;
};

// How the checkout looks and behaves, decoded from the order reply's "viewSettings".
struct ModelViewSettings {
    std::optional<ModelViewSettingsDesign> design;
    std::optional<ModelViewSettingsEditableFields> editableFields;
    std::optional<ModelViewSettingsLayout> layout;
    std::optional<ModelViewSettingsServices> services;
    std::optional<ModelViewSettingsSettings> settings;
    std::optional<std::string> currencySymbol;
    std::optional<std::vector<std::string>> availableBrands;
    std::optional<std::string> publicKey;  // PEM text of the order's RSA public key
    std::optional<std::string> signature;  // the payment signature
    std::optional<std::string> merchantName;

    static auto jsonFields() {
        using R = ModelViewSettings;
        using foundation::jsonField;
        return std::make_tuple(
            jsonField("design", &R::design), jsonField("editableFields", &R::editableFields),
            jsonField("layout", &R::layout), jsonField("services", &R::services),
            jsonField("settings", &R::settings), jsonField("currencySymbol", &R::currencySymbol),
            jsonField("availableBrands", &R::availableBrands), jsonField("publicKey", &R::publicKey),
            jsonField("signature", &R::signature), jsonField("merchantName", &R::merchantName));
    }
};

}  // namespace tarvo
