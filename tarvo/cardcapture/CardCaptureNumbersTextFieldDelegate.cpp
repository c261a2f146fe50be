/*
 * Limits how many digits a card number field takes and keeps them grouped. shouldChangeCharacters
 * judges the text an edit would give without writing the field; cleanupTextField does the
 * rewriting, and the end of editing runs it before posting the change. maxLength_ carries the
 * limit from one keystroke to the next.
 */
#include "tarvo/cardcapture/CardCaptureNumbersTextFieldDelegate.h"

#include "tarvo/cardcapture/CardCaptureCreditCardNumber.h"
#include "tarvo/platform/foundation/NotificationCenter.h"
#include "tarvo/platform/ui/AttributedString.h"
#include "tarvo/platform/ui/ReplacingTextRange.h"

namespace tarvo {

CardCaptureNumbersTextFieldDelegate::CardCaptureNumbersTextFieldDelegate() {
    numbersOnly = true;
    maxLength_ = 16;
}

bool CardCaptureNumbersTextFieldDelegate::cleanupTextField(ui::TextField& field) {
    const auto selection = selectedTextRange(field);
    // Counted against the old text, so it must precede setText. If the formatter turns 41111 into
    // "4111 1", a caret after the fifth digit moves from 5 to 6.
    const DigitSelection digits = getSelectionInTextField(field, selection);
    const std::string formatted =
        formatter.stringForObjectValue(CardCaptureCreditCardNumber::stringByRemovingNonNumbers(field.text()))
            .value_or("");
    if (formatted != field.text()) {
        field.setText(formatted);
        if (selection) {
            const std::size_t start = positionInTextField(field, digits.start);
            const std::size_t end = positionInTextField(field, digits.end);
            // The range holds a length; the test keeps the unsigned subtraction from wrapping.
            field.setSelectedRange({start, end > start ? end - start : 0});
        }
    }
    return true;
}

bool CardCaptureNumbersTextFieldDelegate::shouldChangeCharacters(ui::TextField& field, ui::TextRange range,
                                                                 const std::string& replacement) {
    const std::string candidate = ui::replacingTextRange(
        field.text(), range, CardCaptureCreditCardNumber::stringByRemovingNonNumbers(replacement));
    if (isRecognizedCardType(CardCaptureCreditCardNumber::cardTypeForCardNumber(candidate)))
        maxLength_ = CardCaptureCreditCardNumber::numberLengthForCardNumber(candidate);
    // The cap stays at the last recognised length until a keystroke is refused.
    auto digitLength = [](const std::string& text) {
        return ui::text16::length(CardCaptureCreditCardNumber::stringbyRemovingSpaces(text));
    };
    if (capAllows(digitLength(candidate), digitLength(field.text()))) return true;
    // After a refusal at a recognised length of 15, say, the next unrecognised candidate is
    // measured against 16 again.
    maxLength_ = 16;
    vibrate();
    return false;
}

void CardCaptureNumbersTextFieldDelegate::textFieldDidEndEditing(ui::TextField& field) {
    cleanupTextField(field);
    if (!field.text().empty()) field.setText(formatter.stringForObjectValue(field.text()).value_or(""));
    foundation::NotificationCenter::defaultCenter().post(ui::TextField::textDidChangeNotification, &field);
}

}  // namespace tarvo
