/*
 * Converts between the text of the number field and the stored digits. Writing finds the type,
 * drops spaces, cuts to the type's length and then inserts the group spaces. The cut has to come
 * before the spacing, because the expected length counts digits alone.
 */
#include "tarvo/cardcapture/CardCaptureCreditCardNumberFormatter.h"

#include "tarvo/cardcapture/CardCaptureCreditCardNumber.h"
#include "tarvo/platform/ui/AttributedString.h"

namespace tarvo {

namespace {

// Inserts a space at a UTF-16 index when the text is longer than it.
void spaceAt(std::string& text, std::size_t index) {
    // The strict comparison avoids a trailing space: four digits stay as they are, and the space
    // appears with the fifth.
    if (ui::text16::length(text) > index) text.insert(ui::text16::byteOffset(text, index), 1, ' ');
}

}  // namespace

bool CardCaptureCreditCardNumberFormatter::getObjectValue(CardCaptureFormatterObject& object,
                                                          const std::string& string,
                                                          std::string* /*errorDescription*/) const {
    std::string digits = CardCaptureCreditCardNumber::stringByRemovingNonNumbers(string);
    if (auto* info = std::get_if<CardCaptureCreditCardInfo>(&object)) {
        // The rest of the record stays as it was, so callers can pass in a filled one.
        info->setCardNumber(std::move(digits));
    } else {
        object = std::move(digits);
    }
    return true;
}

std::optional<std::string> CardCaptureCreditCardNumberFormatter::stringForObjectValue(
    const CardCaptureFormatterObject& object) const {
    std::string number;
    if (const auto* text = std::get_if<std::string>(&object)) {
        number = *text;
    } else if (const auto* info = std::get_if<CardCaptureCreditCardInfo>(&object)) {
        number = info->cardNumber();
    } else {
        return std::nullopt;
    }
    const CardCaptureCreditCardType type = CardCaptureCreditCardNumber::cardTypeForCardNumber(number);
    number = CardCaptureCreditCardNumber::stringbyRemovingSpaces(number);
    const int expected = CardCaptureCreditCardNumber::numberLengthForCardNumber(number);
    // The test for -1 comes first, as the cast would turn it into a huge size.
    if (expected >= 0 && static_cast<std::size_t>(expected) < ui::text16::length(number))
        number.resize(ui::text16::byteOffset(number, static_cast<std::size_t>(expected)));
    switch (type) {
        case CardCaptureCreditCardTypeVisa:
        case CardCaptureCreditCardTypeMastercard:
        case CardCaptureCreditCardTypeDiscover:
        case CardCaptureCreditCardTypeJCB:
            // Inserted from right to left, so each index still counts unspaced digits; starting at
            // 4 would shift the later places.
            spaceAt(number, 12);
            spaceAt(number, 8);
            spaceAt(number, 4);
            break;
        case CardCaptureCreditCardTypeAmex:
            spaceAt(number, 10);
            spaceAt(number, 4);
            break;
        default:
            break;
    }
    return number;
}

}  // namespace tarvo
