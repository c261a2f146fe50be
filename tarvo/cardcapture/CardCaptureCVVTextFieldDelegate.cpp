/*
 * Sets the inherited keystroke filter to digits with a cap of four, and checks a finished code
 * against the type its card number resolves to.
 */
#include "tarvo/cardcapture/CardCaptureCVVTextFieldDelegate.h"

#include "tarvo/cardcapture/CardCaptureCreditCardNumber.h"
#include "tarvo/platform/ui/AttributedString.h"

namespace tarvo {

CardCaptureCVVTextFieldDelegate::CardCaptureCVVTextFieldDelegate() {
    numbersOnly = true;
    maxLength_ = 4;
}

void CardCaptureCVVTextFieldDelegate::setMaxLength(long maxLength) {
    maxLength_ = maxLength >= 1 && maxLength <= 4 ? maxLength : 4;
}

bool CardCaptureCVVTextFieldDelegate::isValidCVV(const std::string& cvv, const std::string& cardNumber) {
    const CardCaptureCreditCardType type = CardCaptureCreditCardNumber::cardTypeForCardNumber(cardNumber);
    const std::size_t length = ui::text16::length(cvv);
    // Only the length is compared here: the digit filter acts on keystrokes, so a string from
    // elsewhere passes with letters in it.
    if (isRecognizedCardType(type))
        return static_cast<long>(length) == CardCaptureCreditCardNumber::cvvLengthForCardType(type);
    return length >= 3;
}

}  // namespace tarvo
