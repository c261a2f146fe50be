#include "tarvo/cardcapture/CardCaptureExpiryTextFieldDelegate.h"

#include <algorithm>

#include "tarvo/cardcapture/CardCaptureCreditCardNumber.h"
#include "tarvo/platform/foundation/NotificationCenter.h"
#include "tarvo/platform/ui/AttributedString.h"
#include "tarvo/platform/ui/ReplacingTextRange.h"

namespace tarvo {

namespace {

// A first digit above 1 can only be a one-digit month.
bool monthGetsLeadingZero(const std::string& digits) {
    return !digits.empty() && digits[0] >= '2' && digits[0] <= '9';
}

}  // namespace

CardCaptureExpiryTextFieldDelegate::CardCaptureExpiryTextFieldDelegate() {
    numbersOnly = true;
}

std::string CardCaptureExpiryTextFieldDelegate::formattedDigits(std::string digits) {
    if (monthGetsLeadingZero(digits)) digits.insert(digits.begin(), '0');
    if (digits.size() >= 2) digits.insert(2, " / ");
    return digits;
}

bool CardCaptureExpiryTextFieldDelegate::cleanupTextField(ui::TextField& field) {
    if (backspacing) {
        backspacing = false;
        return false;
    }
    const auto selection = selectedTextRange(field);
    DigitSelection counts = getSelectionInTextField(field, selection);
    const std::string digits = CardCaptureCreditCardNumber::stringByRemovingNonNumbers(field.text());
    const std::string text = formattedDigits(digits);
    // Selection counts move past the "0" put in front and past the separator after the month.
    if (monthGetsLeadingZero(digits)) {
        if (counts.start > 0) ++counts.start;
        if (counts.end > 0) ++counts.end;
    }
    const bool separated = text.size() > 2;
    if (separated) {
        if (counts.start >= 2) counts.start += 3;
        if (counts.end >= 2) counts.end += 3;
    }
    if (text != field.text()) {
        field.setText(text);
        if (selection) {
            const std::size_t length = ui::text16::length(text);
            const std::size_t start = std::min(counts.start, length);
            const std::size_t end = std::min(std::max(counts.end, start), length);
            field.setSelectedRange({start, end - start});
        }
    }
    return true;
}

bool CardCaptureExpiryTextFieldDelegate::shouldChangeCharacters(ui::TextField& field, ui::TextRange range,
                                                                const std::string& replacement) {
    const std::string& text = field.text();
    if (replacement.empty() && range.location < ui::text16::length(text)) {
        backspacing = true;
        return true;
    }
    // An insertion is formatted by the next clean-up, whatever deletion came before it (even one that
    // removed nothing, such as a backspace at the start).
    backspacing = false;
    const std::string candidate = ui::replacingTextRange(
        text, range, CardCaptureCreditCardNumber::stringByRemovingNonNumbers(replacement));
    const std::string digits = CardCaptureCreditCardNumber::stringByRemovingNonNumbers(candidate);
    // The cap holds on what the field will show once formatted, not on the text as it is typed.
    if (ui::text16::length(formattedDigits(digits)) >= 8) {
        vibrate();
        return false;
    }
    const std::string month = digits.substr(0, 2);
    if (month.empty()) return true;
    const int value = std::stoi(month);
    if (value >= 13 || (value == 0 && month.size() == 2)) {
        vibrate();
        return false;
    }
    return true;
}

void CardCaptureExpiryTextFieldDelegate::textFieldDidEndEditing(ui::TextField& field) {
    backspacing = false;
    cleanupTextField(field);
    if (!field.text().empty()) {
        CardCaptureFormatterObject info = CardCaptureCreditCardInfo{};
        if (formatter.getObjectValue(info, field.text()))
            field.setText(formatter.stringForObjectValue(info).value_or(""));
    }
    foundation::NotificationCenter::defaultCenter().post(ui::TextField::textDidChangeNotification, &field);
}

}  // namespace tarvo
