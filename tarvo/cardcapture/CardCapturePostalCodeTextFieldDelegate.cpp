/*
 * Lets the postal code field take letters as well as digits, with a limit of 20.
 */
#include "tarvo/cardcapture/CardCapturePostalCodeTextFieldDelegate.h"

namespace tarvo {

CardCapturePostalCodeTextFieldDelegate::CardCapturePostalCodeTextFieldDelegate() {
    numbersOnly = false;
    maxLength_ = 20;
}

// No format is checked; a single space passes.
bool CardCapturePostalCodeTextFieldDelegate::isValidPostalCode(const std::string& postalCode) {
    return !postalCode.empty();
}

}  // namespace tarvo
