/*
 * Turns the engine's code for each card-holder field into a form status through one shared
 * mapping.
 */
#include "tarvo/model/ModelPaymentFields.h"

namespace tarvo {

namespace {
StatusField paymentFieldStatus(const std::optional<std::string>& value) {
    // Empty text counts as absent here, unlike in the view settings, where an empty attribute
    // value is editable.
    if (!value || value->empty()) return StatusField::undefined;
    if (*value == "1") return StatusField::hidden;
    if (*value == "2") return StatusField::visible;
    return StatusField::editable;
}
}  // namespace

StatusField ModelPaymentFields::statusHolderName() const {
    return paymentFieldStatus(cardHolderName);
}

StatusField ModelPaymentFields::statusDocument() const {
    return paymentFieldStatus(cardHolderDocument);
}

StatusField ModelPaymentFields::statusEmail() const {
    return paymentFieldStatus(cardHolderEmail);
}

}  // namespace tarvo
