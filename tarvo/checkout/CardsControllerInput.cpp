#include <algorithm>
#include <charconv>
#include <cstdint>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>

#include "tarvo/checkout/CardsController.h"
#include "tarvo/platform/foundation/Calendar.h"
#include "tarvo/platform/foundation/UnicodeText.h"
#include "tarvo/platform/ui/AttributedString.h"
#include "tarvo/platform/ui/ReplacingTextRange.h"
#include "tarvo/util/ColorHex.h"
#include "tarvo/util/Validations.h"

namespace tarvo {

namespace {

std::size_t characterCount(std::string_view text) {
    return foundation::characterCount(text);
}

// The decimal integer a text spells (an optional sign, then digits only); none for anything else,
// including a value too large to hold.
std::optional<std::int64_t> decimalValue(std::string_view text) {
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    if (text.empty()) return std::nullopt;
    const bool negative = text.front() == '-';
    const std::string_view digits = negative ? text.substr(1) : text;
    if (digits.empty() || digits.front() == '+' || digits.front() == '-') return std::nullopt;
    std::int64_t value = 0;
    const auto* first = text.data();
    const auto* last = text.data() + text.size();
    const auto [end, error] = std::from_chars(first, last, value);
    if (error != std::errc{} || end != last) return std::nullopt;
    return value;
}

// The last user-perceived character ("" for an empty text).
std::string_view lastCharacter(std::string_view text) {
    std::size_t start = 0;
    for (std::size_t pos = 0; pos < text.size();) {
        start = pos;
        pos = foundation::characterEnd(text, pos);
    }
    return text.substr(start);
}

// Whether a length limit lets an edit through. A text can stand over its field's limit (a document typed
// for a longer kind, a holder's name preset from the order, a number whose brand changed with an edit
// elsewhere in it), so an edit that shortens it is never refused by the limit.
bool withinLimit(std::size_t newLength, std::size_t currentLength, std::size_t limit) {
    return newLength <= limit || newLength < currentLength;
}

std::string asterisks(std::size_t count) {
    return std::string(count, '*');
}

void setLabelText(const std::shared_ptr<ui::Label>& label, std::string text) {
    if (label) label->setText(std::move(text));
}

// An edit no key of the field's keyboard could make alone: more than one character, or a character the
// keyboard has no key for (a paste, mostly).
bool isPaste(const ui::TextField& field, const std::string& replacement) {
    if (replacement.empty()) return false;
    std::size_t length = 1;
    foundation::decodeUtf8(replacement, 0, length);
    return length != replacement.size() || !ui::TextField::keyboardHasKey(field.keyboardType, replacement);
}

// The characters of `text` that the keyboard has keys for, in order.
std::string typableCharacters(ui::KeyboardType keyboard, std::string_view text) {
    std::string kept;
    for (std::size_t pos = 0; pos < text.size();) {
        std::size_t length = 1;
        foundation::decodeUtf8(text, pos, length);
        const std::string character(text.substr(pos, length));
        if (ui::TextField::keyboardHasKey(keyboard, character)) kept += character;
        pos += length;
    }
    return kept;
}

// What a paste on the document field keeps: a DNI is digits only, the other kinds hold ASCII letters too.
std::string documentCharacters(std::int64_t documentTypeIndex, std::string_view text) {
    std::string kept;
    for (const char c : text) {
        const std::string_view one(&c, 1);
        if (documentTypeIndex == 0 ? isNumeric(one) : isAlphanumeric(one)) kept += c;
    }
    return kept;
}

bool isAsciiDigits(std::string_view text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// What a month of the expiry is: two ASCII digits, 01 to 12. Every rule of the field asks here.
std::optional<int> expiryMonth(std::string_view text) {
    if (text.size() != 2 || !isAsciiDigits(text)) return std::nullopt;
    const int value = (text[0] - '0') * 10 + (text[1] - '0');
    if (value < 1 || value > 12) return std::nullopt;
    return value;
}

// A month's first digit: one that some second digit makes a month with.
bool startsExpiryMonth(char first) {
    for (char second = '0'; second <= '9'; ++second) {
        if (expiryMonth(std::string{first, second})) return true;
    }
    return false;
}

// What the expiry's rules make of one edit of `current`.
struct ExpiryEdit {
    enum class Outcome {
        refused,   // the field and the face stay
        tooLong,   // refused by the length limit: the face goes back to the field's text
        written,   // the rules wrote `text` into the field themselves
        accepted,  // the edit applies as it comes, giving `text`
    };
    Outcome outcome = Outcome::refused;
    std::string text;
    std::size_t caret = 0;  // where the insertion point stands after a written or accepted edit
};

// One character typed at the end of `current`. Typing builds "MM/YY": the month's leading 0 and the "/"
// come by themselves. A rule that needs the value of a text that is no integer refuses the change.
ExpiryEdit typedAtEnd(const std::string& current, ui::TextRange range, const std::string& replacement) {
    using Outcome = ExpiryEdit::Outcome;
    const std::string newText = ui::replacingTextRange(current, range, replacement);
    // Text written in place of the edit leaves the insertion point at its end.
    auto written = [](std::string text) {
        const std::size_t end = ui::text16::length(text);
        return ExpiryEdit{Outcome::written, std::move(text), end};
    };
    if (range.length == 0 && range.location <= 4) {
        switch (range.location) {
            case 0: {
                if (replacement.empty()) break;
                if (!isAsciiDigits(replacement)) return {};
                // A digit no month starts with is a month of one digit.
                if (!startsExpiryMonth(replacement[0]) && expiryMonth("0" + replacement))
                    return written("0" + replacement + "/");
                break;
            }
            case 1:
                if (!expiryMonth(current + replacement)) return {};
                return written(current + replacement + "/");
            case 2:
                if (replacement == "0") return {};
                return written(current + "/" + replacement);
            case 3: {
                const auto value = decimalValue(replacement);
                if (!value || *value <= 0) return {};
                break;
            }
            case 4: {
                const auto month = expiryMonth(foundation::leadingCharacters(current, 2));
                const auto year = decimalValue(std::string(lastCharacter(current)) + replacement);
                if (!month || !year) return {};
                if (*year < CardsController::CURRENT_YEAR()) return {};
                if (*year == CardsController::CURRENT_YEAR() && *month < CardsController::CURRENT_MONTH())
                    return {};
                break;
            }
            default:
                break;
        }
    }
    if (characterCount(newText) >= 6) return {Outcome::tooLong, {}, 0};
    return {Outcome::accepted, newText, range.location + ui::text16::length(replacement)};
}

// The digits typed one by one into an empty field; none when the typing rules refuse one of them.
std::optional<std::string> typedFromEmpty(std::string_view digits) {
    using Outcome = ExpiryEdit::Outcome;
    std::string text;
    for (const char digit : digits) {
        ExpiryEdit edit = typedAtEnd(text, {ui::text16::length(text), 0}, std::string(1, digit));
        if (edit.outcome == Outcome::refused || edit.outcome == Outcome::tooLong) return std::nullopt;
        text = std::move(edit.text);
    }
    return text;
}

// Every edit leaves "MM/YY" or the start of it, or is refused. A character typed at the end goes by the
// typing rules and a deletion at the end is taken as it comes; any other edit (over a selection, at a
// caret inside the text, a paste) is taken on the digits: those the edited text holds are typed again
// from an empty field, so the "/" and the month's 0 stand where typing puts them.
ExpiryEdit expiryEdit(const std::string& current, ui::TextRange range, const std::string& replacement) {
    using Outcome = ExpiryEdit::Outcome;
    const std::string newText = ui::replacingTextRange(current, range, replacement);  // cuts the range
    const std::size_t end = ui::text16::length(current);
    if (replacement.empty() && range.location + range.length == end) {
        if (!CardsController::isExpiryPrefix(newText)) return {};
        return {Outcome::accepted, newText, range.location};
    }
    std::size_t firstLength = 1;
    if (!replacement.empty()) foundation::decodeUtf8(replacement, 0, firstLength);
    if (range.length == 0 && range.location == end && firstLength == replacement.size()) {
        ExpiryEdit edit = typedAtEnd(current, range, replacement);
        if ((edit.outcome == Outcome::written || edit.outcome == Outcome::accepted) &&
            !CardsController::isExpiryPrefix(edit.text))
            return {};
        return edit;
    }
    if (!isAsciiDigits(replacement)) return {};
    std::string digits;
    std::copy_if(newText.begin(), newText.end(), std::back_inserter(digits),
                 [](char c) { return c >= '0' && c <= '9'; });
    // Digits typed from an empty field by the typing rules always give the start of "MM/YY": those rules
    // alone decide the month here.
    const auto retyped = typedFromEmpty(digits);
    if (!retyped) return {};
    if (*retyped == newText)
        return {Outcome::accepted, newText, range.location + ui::text16::length(replacement)};
    const std::size_t caret = ui::text16::length(*retyped);
    return {Outcome::written, *retyped, caret};
}

}  // namespace

int CardsController::CURRENT_YEAR() {
    return foundation::Calendar::currentYear() - 2000;
}

int CardsController::CURRENT_MONTH() {
    return foundation::Calendar::currentMonth();
}

bool CardsController::isExpiryPrefix(std::string_view text) {
    if (text.size() > 5) return false;
    if (text.size() == 1) return startsExpiryMonth(text[0]);
    if (text.size() >= 2 && !expiryMonth(text.substr(0, 2))) return false;
    if (text.size() >= 3 && text[2] != '/') return false;
    return text.size() <= 3 || isAsciiDigits(text.substr(3));
}

std::size_t CardsController::documentNumberLength(std::int64_t documentTypeIndex) {
    // A DNI has 8 characters; a foreigner's card and a passport 12.
    return documentTypeIndex == 0 ? 8 : 12;
}

bool CardsController::shouldChangeCharacters(ui::TextField& field, ui::TextRange range,
                                             const std::string& replacement) {
    // Editing takes back the red of a failed step check, even when the change is then refused.
    field.setTextColor(colorFromHexString(fieldsKeysColor));
    if (field.keyboardType == ui::KeyboardType::numberPad && isPaste(field, replacement)) {
        return pasteOnNumberPad(field, range, replacement);
    }
    return filterEdit(field, range, replacement);
}

bool CardsController::filterEdit(ui::TextField& field, ui::TextRange range, const std::string& replacement) {
    const std::string currentText = field.text();
    const std::string newText = ui::replacingTextRange(currentText, range, replacement);
    auto is = [&field](const std::shared_ptr<ui::TextField>& candidate) { return candidate.get() == &field; };
    if (is(txtCardNumber)) return changeCardNumber(currentText, newText, replacement);
    if (is(txtMonthYear)) return changeExpiry(currentText, range, replacement);
    if (is(txtCvv)) return changeSecurityCode(currentText, newText);
    if (is(txtName)) return changeHolderName(currentText, newText);
    if (is(txtDocumentNumber))
        return withinLimit(characterCount(newText), characterCount(currentText),
                           documentNumberLength(modelDocumentType.index));
    return true;
}

bool CardsController::pasteOnNumberPad(ui::TextField& field, ui::TextRange range, const std::string& pasted) {
    // Only what the number pad could have typed counts, and on the document what its kind holds; a paste
    // with none of it is refused whole.
    const std::string kept = &field == txtDocumentNumber.get()
                                 ? documentCharacters(modelDocumentType.index, pasted)
                                 : typableCharacters(field.keyboardType, pasted);
    if (kept.empty()) return false;
    if (&field == txtMonthYear.get()) return pasteExpiryDigits(range, kept);
    // The other rules measure the edit whole, which for digits is what typing them one by one gives.
    if (kept == pasted) return filterEdit(field, range, kept);
    const std::string currentText = field.text();
    if (!filterEdit(field, range, kept)) return false;
    // Allowed: the kept characters go in, not the text that was pasted.
    field.setText(ui::replacingTextRange(currentText, range, kept));
    return false;
}

bool CardsController::pasteExpiryDigits(ui::TextRange range, const std::string& digits) {
    // The digits as one edit; the field shows what the rules made of them, and one refused digit refuses
    // them all.
    using Outcome = ExpiryEdit::Outcome;
    const ExpiryEdit edit = expiryEdit(txtMonthYear->text(), range, digits);
    if (edit.outcome == Outcome::refused || edit.outcome == Outcome::tooLong) return false;
    txtMonthYear->setText(edit.text);
    setLabelText(sliderWallet()->uilabelCardExpired, edit.text);
    return false;
}

bool CardsController::changeCardNumber(const std::string& currentText, const std::string& newText,
                                       const std::string& replacement) {
    auto wallet = sliderWallet();
    const SliderWalletBrand brand = wallet->buildBrand(newText);
    const std::string formatted = wallet->createFormat(brand.cardFormat, newText);
    if (newText.empty()) {
        resetCardFace();
        return true;
    }
    if (wallet->viewAvailableBrands) wallet->viewAvailableBrands->setHidden(true);
    const NumberFontSizes sizes = getSizesNumberByDevice();
    const std::size_t digitCount = characterCount(foundation::withoutBlanks(newText));
    if (replacement.empty()) {
        // A deletion is taken as it comes; the blanks are rebuilt by the next typed digit.
        applyCardNumberFont(digitCount, sizes);
        setLabelText(wallet->uilabelCardNumber, newText);
        return true;
    }
    // Without a list of lengths a number takes 16 digits.
    const std::size_t most =
        brand.cardLenght.empty() ? 16 : static_cast<std::size_t>(brand.cardLenght.back());
    const std::size_t currentDigitCount = characterCount(foundation::withoutBlanks(currentText));
    if (!withinLimit(digitCount, currentDigitCount, most)) return false;
    if (!brand.cardLenght.empty()) applyCardNumberFont(digitCount, sizes);
    if (characterCount(newText) == 1) {
        if (replacement == "0") return false;
        if (wallet->uiimageCardType) wallet->uiimageCardType->setHidden(false);
        if (!makeInititalReverseCard) flipCardFace();
    }
    txtCardNumber->setText(formatted);
    setLabelText(wallet->uilabelCardNumber, txtCardNumber->text());
    cardTypeName = brand.code.empty() ? std::nullopt : std::optional<std::string>(brand.code);
    applyBrandAppearance(brand);
    return false;
}

bool CardsController::changeExpiry(const std::string& currentText, ui::TextRange range,
                                   const std::string& replacement) {
    using Outcome = ExpiryEdit::Outcome;
    const auto& face = sliderWallet()->uilabelCardExpired;
    const ExpiryEdit edit = expiryEdit(currentText, range, replacement);
    switch (edit.outcome) {
        case Outcome::refused:
            return false;
        case Outcome::tooLong:
            setLabelText(face, currentText);
            return false;
        case Outcome::written:
            txtMonthYear->setText(edit.text);
            setLabelText(face, edit.text.empty() ? std::string("MM/YY") : edit.text);
            return false;
        case Outcome::accepted:
            setLabelText(face, edit.text.empty() ? std::string("MM/YY") : edit.text);
            return true;
    }
    return false;
}

bool CardsController::changeSecurityCode(const std::string& currentText, const std::string& newText) {
    const auto& face = sliderWallet()->uilabelCardCvv;
    // The face never shows the code itself.
    const std::size_t count = characterCount(newText);
    setLabelText(face, asterisks(count));
    if (newText.empty()) {
        setLabelText(face, "CVC2");
        return true;
    }
    if (count >= 5) {
        setLabelText(face, asterisks(characterCount(currentText)));
        return false;
    }
    return true;
}

bool CardsController::changeHolderName(const std::string& currentText, const std::string& newText) {
    const auto& face = sliderWallet()->uilabelCardHolderName;
    setLabelText(face, newText);
    if (!withinLimit(characterCount(newText), characterCount(currentText), 50)) {
        setLabelText(face, currentText);
        return false;
    }
    return true;
}

}  // namespace tarvo
