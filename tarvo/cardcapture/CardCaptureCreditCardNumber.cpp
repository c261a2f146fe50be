/*
 * Answers questions about a card number by reducing it to digits and looking up its prefix and
 * length with the dmz functions. Type and expected length both come from infoForNumber, and
 * isValidNumber combines them with the Luhn check. Nothing is kept between calls, so an answer
 * depends on the argument alone.
 */
#include "tarvo/cardcapture/CardCaptureCreditCardNumber.h"

#include <algorithm>

namespace tarvo {

namespace {

bool isAsciiDigit(char c) {
    return c >= '0' && c <= '9';
}

DmzCardInfo infoForNumber(const std::string& number) {
    return dmz_card_info_for_prefix_and_length(
        CardCaptureCreditCardNumber::toNumberArray(
            CardCaptureCreditCardNumber::stringByRemovingNonNumbers(number)),
        true);
}

}  // namespace

DmzDigits CardCaptureCreditCardNumber::toNumberArray(const std::string& string) {
    DmzDigits digits;
    digits.reserve(string.size());
    // Nothing is checked here: a space (32) gives 32 - 48 = -16, which the unsigned byte stores as
    // 240. The callers in this class therefore strip or reject non-digits first.
    for (char c : string) digits.push_back(static_cast<std::uint8_t>(c - '0'));
    return digits;
}

CardCaptureCreditCardType CardCaptureCreditCardNumber::cardTypeFromDmzCardType(std::uint32_t dmzType) {
    switch (dmzType) {
        case DmzCardTypeUnrecognized:
            return CardCaptureCreditCardTypeUnrecognized;
        case DmzCardTypeAmbiguous:
            return CardCaptureCreditCardTypeAmbiguous;
        case DmzCardTypeAmex:
            return CardCaptureCreditCardTypeAmex;
        case DmzCardTypeJCB:
            return CardCaptureCreditCardTypeJCB;
        case DmzCardTypeVisa:
            return CardCaptureCreditCardTypeVisa;
        case DmzCardTypeMastercard:
            return CardCaptureCreditCardTypeMastercard;
        case DmzCardTypeDiscover:
            return CardCaptureCreditCardTypeDiscover;
        default:
            return CardCaptureCreditCardTypeUnrecognized;
    }
}

bool CardCaptureCreditCardNumber::passesLuhnChecksum(const std::string& number) {
    // Anything but an ASCII digit fails: it has no digit value to add.
    if (!std::all_of(number.begin(), number.end(), isAsciiDigit)) return false;
    // An empty string gets this far too, because all_of holds when there are no characters.
    return dmz_passes_luhn_checksum(toNumberArray(number));
}

CardCaptureCreditCardType CardCaptureCreditCardNumber::cardTypeForCardNumber(const std::string& number) {
    return cardTypeFromDmzCardType(infoForNumber(number).card_type);
}

int CardCaptureCreditCardNumber::numberLengthForCardNumber(const std::string& number) {
    return infoForNumber(number).number_length;
}

int CardCaptureCreditCardNumber::cvvLengthForCardType(CardCaptureCreditCardType type) {
    switch (type) {
        case CardCaptureCreditCardTypeAmex:
            return 4;
        case CardCaptureCreditCardTypeVisa:
        case CardCaptureCreditCardTypeMastercard:
        case CardCaptureCreditCardTypeDiscover:
        case CardCaptureCreditCardTypeJCB:
            return 3;
        default:
            // These types have no settled length; the entry form turns the -1 into a limit of 4.
            return -1;
    }
}

std::string CardCaptureCreditCardNumber::stringByRemovingNonNumbers(const std::string& string) {
    std::string digits;
    digits.reserve(string.size());
    for (char c : string)
        if (isAsciiDigit(c)) digits += c;
    return digits;
}

std::string CardCaptureCreditCardNumber::stringbyRemovingSpaces(const std::string& string) {
    std::string result = string;
    std::erase(result, ' ');
    return result;
}

bool CardCaptureCreditCardNumber::isValidNumber(const std::string& number) {
    const CardCaptureCreditCardType type = cardTypeForCardNumber(number);
    // An ambiguous number has no single expected length to be measured against.
    if (type == CardCaptureCreditCardTypeAmbiguous) return false;
    const std::string digits = stringByRemovingNonNumbers(number);
    // Without an expected length a floor of 14 digits applies: 13 fail whatever their checksum.
    if (type == CardCaptureCreditCardTypeUnrecognized)
        return digits.size() >= 14 && passesLuhnChecksum(digits);
    // The length must match exactly: where 16 are expected, 15 or 17 digits fail before the
    // checksum is computed.
    return static_cast<long>(digits.size()) == numberLengthForCardNumber(number) &&
           passesLuhnChecksum(digits);
}

}  // namespace tarvo
