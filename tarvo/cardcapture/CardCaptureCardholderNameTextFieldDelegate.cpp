/*
 * Lets the inherited filter take any characters up to 175 units; a name of one space is valid.
 */
#include "tarvo/cardcapture/CardCaptureCardholderNameTextFieldDelegate.h"

namespace tarvo {

CardCaptureCardholderNameTextFieldDelegate::CardCaptureCardholderNameTextFieldDelegate() {
    numbersOnly = false;
    maxLength_ = 175;
}

bool CardCaptureCardholderNameTextFieldDelegate::isValidCardholderName(const std::string& name) {
    return !name.empty();
}

}  // namespace tarvo
