/*
 * Answers questions about the checkout's look and behaviour from lists of name/value attributes.
 * The accessors look their name up through one first-match search and then turn the value into a
 * switch or a field status. Each accessor supplies its own answer for a missing attribute, so an
 * absent name and an unrecognised value can give different results.
 */
#include "tarvo/model/ModelViewSettings.h"

#include "tarvo/model/CanonicalText.h"

namespace tarvo {

std::optional<std::string> searchValByKeyOnDicOfList(const std::vector<Attribute>& lst,
                                                     const std::string& key) {
    for (const auto& attribute : lst) {
        if (model_detail::canonicallyEqual(attribute.name, key)) return attribute.value;
    }
    return std::nullopt;
}

bool ModelViewSettingsAttributeList::isSwitchOn(const std::string& attribute, bool whenAbsent) const {
    const auto value = searchValByKeyOnDicOfList(attributes, attribute);
    // Absence and a wrong value part ways here: enableWallet is on with no attribute, but off for
    // "y", "N" or empty text.
    return value ? *value == "Y" : whenAbsent;
}

bool ModelViewSettingsDesign::statusBarIsBlack() const {
    return isSwitchOn("colorStatusBar", true);
}

namespace {
StatusField editableFieldStatus(const std::optional<std::string>& value, StatusField whenAbsent) {
    // Only a missing attribute takes the default: a document value of "" or "3" is editable, while
    // no document attribute at all is hidden.
    if (!value) return whenAbsent;
    if (*value == "1") return StatusField::hidden;
    if (*value == "2") return StatusField::visible;
    return StatusField::editable;
}
}  // namespace

StatusField ModelViewSettingsEditableFields::statusCardHolderName() const {
    return editableFieldStatus(searchValByKeyOnDicOfList(attributes, "cardHolderName"),
                               StatusField::editable);
}

StatusField ModelViewSettingsEditableFields::statusDocument() const {
    return editableFieldStatus(searchValByKeyOnDicOfList(attributes, "document"), StatusField::hidden);
}

StatusField ModelViewSettingsEditableFields::statusEmail() const {
    return editableFieldStatus(searchValByKeyOnDicOfList(attributes, "email"), StatusField::hidden);
}

bool ModelViewSettingsServices::enableWallet() const {
    return isSwitchOn("enableWallet", true);
}

bool ModelViewSettingsServices::enablePlanQuota() const {
    return isSwitchOn("enablePlanQuota", false);
}

bool ModelViewSettingsSettings::paymentDynamicFields() const {
    return isSwitchOn("paymentDynamicFields", false);
}

}  // namespace tarvo
