#include "tarvo/cardcapture/CardCaptureExpiryTextFieldDelegate.h"

#include "tarvo/cardcapture/CardCaptureCreditCardNumber.h"
#include "tarvo/platform/foundation/NotificationCenter.h"
#include "tarvo/platform/ui/AttributedString.h"

namespace tarvo {

CardCaptureExpiryTextFieldDelegate::CardCaptureExpiryTextFieldDelegate() {
    numbersOnly = true;
}

bool CardCaptureExpiryTextFieldDelegate::cleanupTextField(ui::TextField& field) {
    if (backspacing) {
        backspacing = false;
        return false;
    }
    const auto selection = selectedTextRange(field);
    DigitSelection counts = getSelectionInTextField(field, selection);
    std::string text = CardCaptureCreditCardNumber::stringByRemovingNonNumbers(field.text());
    // A first digit above 1 can only be a one-digit month.
    if (!text.empty() && text[0] >= '2' && text[0] <= '9') {
        text = std::string(1, '0').append(text);
        if (counts.start > 0) ++counts.start;
        if (counts.end > 0) ++counts.end;
    }
    if (text.size() >= 2) {
        text = text.substr(0, 2).append(" / ").append(text.substr(2));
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
    const std::size_t length = ui::text16::length(text);
    if (replacement.empty() && range.location < length) {
        backspacing = true;
        return true;
    }
    const std::size_t from = std::min(range.location, length);
    const std::size_t to = std::min(from + range.length, length);
    std::string candidate = text;
    const std::size_t begin = ui::text16::byteOffset(text, from);
    candidate.replace(begin, ui::text16::byteOffset(text, to) - begin,
                      CardCaptureCreditCardNumber::stringByRemovingNonNumbers(replacement));
    if (ui::text16::length(candidate) >= 8) {
        vibrate();
        return false;
    }
    const std::string month = CardCaptureCreditCardNumber::stringByRemovingNonNumbers(candidate).substr(0, 2);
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
