/*
 * Decides for each edit of a text field whether it may go through, and converts between cursor
 * offsets and digit counts. An edit passes the digit check first and then the length cap, which is
 * measured on the text as it would be after the edit. Lengths and offsets are UTF-16 units while
 * the strings are walked as UTF-8 bytes, so the conversions step through whole characters.
 * Counting digits lets a caller keep the cursor beside the same digit when separators come or go.
 */
#include "tarvo/cardcapture/CardCaptureConfigurableTextFieldDelegate.h"

#include "tarvo/platform/ui/AttributedString.h"
#include "tarvo/platform/ui/ReplacingTextRange.h"
#include "tarvo/platform/ui/ScrollView.h"
#include "tarvo/platform/ui/SystemSound.h"
#include "tarvo/platform/ui/TableViewCell.h"

namespace tarvo {

namespace {

bool isAsciiDigit(char c) {
    return c >= '0' && c <= '9';
}

// Calls `visit(isDigit, utf16Units)` for each code point of the text, in order, until it returns false.
template <typename Visit>
void forEachCharacter(const std::string& text, Visit visit) {
    for (std::size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        // The clamp keeps a sequence cut short at the end of the text from being stepped past.
        const std::size_t n = std::min(text.size() - i, ui::text16::sequenceLength(lead));
        // Four UTF-8 bytes encode a code point beyond U+FFFF, which takes a surrogate pair, two
        // units, in UTF-16; shorter sequences take one.
        if (!visit(isAsciiDigit(text[i]), n == 4 ? std::size_t{2} : std::size_t{1})) return;
        i += n;
    }
}

}  // namespace

std::size_t CardCaptureConfigurableTextFieldDelegate::lengthOfString(const std::string& string,
                                                                     ui::TextRange range,
                                                                     const std::string& replacement) {
    // Measured on the edited text itself: a range bound inside a surrogate pair removes the whole
    // characters the field removes, not the units the range names.
    return ui::text16::length(ui::replacingTextRange(string, range, replacement));
}

bool CardCaptureConfigurableTextFieldDelegate::containsNumbersOnly(const std::string& string) {
    // Going byte by byte is enough, since no byte of a multi-byte UTF-8 character falls in the
    // range of the ASCII digits.
    for (char c : string)
        if (!isAsciiDigit(c)) return false;
    return true;
}

std::size_t CardCaptureConfigurableTextFieldDelegate::nonDigitsInTextField(const ui::TextField& field,
                                                                           std::size_t offset) {
    std::size_t position = 0, nonDigits = 0;
    forEachCharacter(field.text(), [&](bool digit, std::size_t units) {
        if (position >= offset) return false;
        if (!digit) nonDigits += units;
        position += units;
        return true;
    });
    return nonDigits;
}

std::size_t CardCaptureConfigurableTextFieldDelegate::positionInTextField(const ui::TextField& field,
                                                                          std::size_t digits) {
    if (digits == 0) return 0;
    std::size_t position = 0, seen = 0;
    bool found = false;
    forEachCharacter(field.text(), [&](bool digit, std::size_t units) {
        // Advanced before the test, so the result lies after the digit found. In "12 / 34" the
        // third digit gives 6, while the second gives 2, ahead of the separator.
        position += units;
        if (digit && ++seen == digits) {
            found = true;
            return false;
        }
        return true;
    });
    return found ? position : ui::text16::length(field.text());
}

std::optional<ui::TextRange> CardCaptureConfigurableTextFieldDelegate::selectedTextRange(
    const ui::TextField& field) {
    if (!field.isEditing()) return std::nullopt;
    return field.selectedRange();
}

CardCaptureConfigurableTextFieldDelegate::DigitSelection
CardCaptureConfigurableTextFieldDelegate::getSelectionInTextField(
    const ui::TextField& field, std::optional<ui::TextRange> selectedTextRange) {
    if (!selectedTextRange) return {};
    const std::size_t start = selectedTextRange->location;
    const std::size_t end = start + selectedTextRange->length;
    // Taking the non-digits before each end from its offset leaves the digits before it. In
    // "12/34" with "/3" selected, the offsets 2 and 4 become the digit counts 2 and 3.
    return {start - nonDigitsInTextField(field, start), end - nonDigitsInTextField(field, end)};
}

void CardCaptureConfigurableTextFieldDelegate::vibrate() {
    ui::SystemSound::playAlertSound(alertSoundID);
}

void CardCaptureConfigurableTextFieldDelegate::textFieldDidBeginEditing(ui::TextField& field) {
    std::shared_ptr<ui::View> cell;
    // Walks outwards and remembers the innermost cell met on the way. A scroll view with scrolling
    // turned off is passed over, so an outer one can still do the work; without one, nothing
    // happens.
    for (auto view = field.superview(); view; view = view->superview()) {
        if (!cell && std::dynamic_pointer_cast<ui::TableViewCell>(view)) cell = view;
        auto scrollView = std::dynamic_pointer_cast<ui::ScrollView>(view);
        if (!scrollView || !scrollView->isScrollEnabled) continue;
        // Without an enclosing cell the field itself is kept in view.
        const ui::View& shown = cell ? *cell : static_cast<const ui::View&>(field);
        ui::Rect rect = shown.convert(shown.bounds(), scrollView.get());
        // Negative insets enlarge the rectangle, so the scroll leaves a margin beyond the cell's
        // edges.
        rect = ui::insetRect(rect, {-10, 0, -10, 0});
        scrollView->scrollRectToVisible(rect, true);
        return;
    }
}

bool CardCaptureConfigurableTextFieldDelegate::shouldChangeCharacters(ui::TextField& field,
                                                                      ui::TextRange range,
                                                                      const std::string& replacement) {
    // Only the incoming text is checked, not what the field already holds. A deletion arrives as
    // an empty replacement and passes.
    if (numbersOnly && !containsNumbersOnly(replacement)) {
        vibrate();
        return false;
    }
    // Has to come before the cap test, because `capAllows` would take 0 as a real cap and refuse
    // every insertion.
    if (maxLength_ < 1) return true;
    if (capAllows(lengthOfString(field.text(), range, replacement), ui::text16::length(field.text())))
        return true;
    vibrate();
    return false;
}

bool CardCaptureConfigurableTextFieldDelegate::capAllows(std::size_t newLength,
                                                         std::size_t currentLength) const {
    // The sign is tested before the cast, as a negative cap would turn into a huge unsigned one.
    // With a cap of 3 under five characters, deleting one gives 4, over the cap but shorter than
    // before, so it passes; swapping one character for another stays at 5 and is refused.
    return (maxLength_ >= 0 && newLength <= static_cast<std::size_t>(maxLength_)) ||
           newLength < currentLength;
}

bool CardCaptureConfigurableTextFieldDelegate::textFieldShouldReturn(ui::TextField& field) {
    field.resignFirstResponder();
    return true;
}

}  // namespace tarvo
