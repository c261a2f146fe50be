#include <charconv>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "tarvo/checkout/CardsController.h"
#include "tarvo/platform/foundation/Calendar.h"
#include "tarvo/platform/ui/AttributedString.h"
#include "tarvo/platform/ui/ReplacingTextRange.h"
#include "tarvo/util/ColorHex.h"
#include "tarvo/util/UnicodeText.h"

namespace tarvo {

namespace {

std::size_t characterCount(std::string_view text) {
    return detail::characterCount(text);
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

// The first `count` user-perceived characters.
std::string_view leadingCharacters(std::string_view text, std::size_t count) {
    std::size_t end = 0;
    for (std::size_t i = 0; i < count && end < text.size(); ++i) end = detail::characterEnd(text, end);
    return text.substr(0, end);
}

// The last user-perceived character ("" for an empty text).
std::string_view lastCharacter(std::string_view text) {
    std::size_t start = 0;
    for (std::size_t pos = 0; pos < text.size();) {
        start = pos;
        pos = detail::characterEnd(text, pos);
    }
    return text.substr(start);
}

std::string withoutBlanks(std::string_view text) {
    std::string result;
    result.reserve(text.size());
    for (char c : text) {
        if (c != ' ') result.push_back(c);
    }
    return result;
}

std::string asterisks(std::size_t count) {
    return std::string(count, '*');
}

void setLabelText(const std::shared_ptr<ui::Label>& label, std::string text) {
    if (label) label->setText(std::move(text));
}

}  // namespace

int CardsController::CURRENT_YEAR() {
    return foundation::Calendar::currentYear() - 2000;
}

int CardsController::CURRENT_MONTH() {
    return foundation::Calendar::currentMonth();
}

bool CardsController::shouldChangeCharacters(ui::TextField& field, ui::TextRange range,
                                             const std::string& replacement) {
    const std::string currentText = field.text();
    const std::string newText = ui::replacingTextRange(currentText, range, replacement);

    // Editing takes back the red of a failed step check, even when the change is then refused.
    field.setTextColor(colorFromHexString(fieldsKeysColor));

    auto is = [&field](const std::shared_ptr<ui::TextField>& candidate) { return candidate.get() == &field; };

    if (is(txtCardNumber)) {
        auto wallet = sliderWallet();
        const SliderWalletBrand brand = wallet->buildBrand(newText);
        const std::string formatted = wallet->createFormat(brand.cardFormat, newText);
        if (newText.empty()) {
            resetCardFace();
            return true;
        }
        if (wallet->viewAvailableBrands) wallet->viewAvailableBrands->setHidden(true);
        const NumberFontSizes sizes = getSizesNumberByDevice();
        const std::size_t digitCount = characterCount(withoutBlanks(newText));
        if (replacement.empty()) {
            // A deletion is taken as it comes; the blanks are rebuilt by the next typed digit.
            applyCardNumberFont(digitCount, sizes);
            setLabelText(wallet->uilabelCardNumber, newText);
            return true;
        }
        if (brand.cardLenght.empty()) {
            if (digitCount >= 17) return false;
        } else {
            if (digitCount > static_cast<std::size_t>(brand.cardLenght.back())) return false;
            applyCardNumberFont(digitCount, sizes);
        }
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

    if (is(txtMonthYear)) {
        auto wallet = sliderWallet();
        auto writeExpiry = [&](const std::string& text) {
            txtMonthYear->setText(text);
            setLabelText(wallet->uilabelCardExpired, text);
        };
        // Typing builds "MM/YY": the month's leading 0 and the "/" come by themselves. A rule that needs
        // the value of a text that is no integer (a paste, a text left by a deletion) refuses the change.
        if (range.length == 0 && range.location <= 4) {
            switch (range.location) {
                case 0: {
                    if (!replacement.empty()) {
                        const auto value = decimalValue(replacement);
                        if (!value) return false;
                        if (*value >= 2 && *value <= 9) {
                            writeExpiry("0" + replacement + "/");
                            return false;
                        }
                    }
                    break;
                }
                case 1: {
                    if (newText == "00") return false;
                    if (currentText == "1") {
                        const auto value = decimalValue(replacement);
                        if (!value || *value >= 3) return false;
                    }
                    writeExpiry(currentText + replacement + "/");
                    return false;
                }
                case 2: {
                    if (replacement == "0") return false;
                    writeExpiry(currentText + "/" + replacement);
                    return false;
                }
                case 3: {
                    const auto value = decimalValue(replacement);
                    if (!value || *value <= 0) return false;
                    break;
                }
                case 4: {
                    const auto month = decimalValue(leadingCharacters(currentText, 2));
                    const auto year = decimalValue(std::string(lastCharacter(currentText)) + replacement);
                    if (!month || !year) return false;
                    if (*year < CURRENT_YEAR()) return false;
                    if (*year == CURRENT_YEAR() && *month < CURRENT_MONTH()) return false;
                    break;
                }
                default:
                    break;
            }
        }
        setLabelText(wallet->uilabelCardExpired, newText);
        if (newText.empty()) {
            setLabelText(wallet->uilabelCardExpired, "MM/YY");
            return true;
        }
        if (characterCount(newText) >= 6) {
            setLabelText(wallet->uilabelCardExpired, currentText);
            return false;
        }
        return true;
    }

    if (is(txtCvv)) {
        auto wallet = sliderWallet();
        // The face never shows the code itself.
        const std::size_t count = characterCount(newText);
        setLabelText(wallet->uilabelCardCvv, asterisks(count));
        if (newText.empty()) {
            setLabelText(wallet->uilabelCardCvv, "CVC2");
            return true;
        }
        if (count >= 5) {
            setLabelText(wallet->uilabelCardCvv, asterisks(characterCount(currentText)));
            return false;
        }
        return true;
    }

    if (is(txtName)) {
        auto wallet = sliderWallet();
        setLabelText(wallet->uilabelCardHolderName, newText);
        if (characterCount(newText) >= 51) {
            setLabelText(wallet->uilabelCardHolderName, currentText);
            return false;
        }
        return true;
    }

    if (is(txtDocumentNumber)) {
        const std::size_t most = modelDocumentType.index == 0 ? 8 : 12;
        return characterCount(newText) <= most;
    }

    return true;
}

}  // namespace tarvo
