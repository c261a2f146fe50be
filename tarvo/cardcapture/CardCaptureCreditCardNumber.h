#pragma once

#include <string>

#include "tarvo/cardcapture/CardCaptureCreditCardType.h"
#include "tarvo/cardcapture/DmzCardInfo.h"

namespace tarvo {

// Card-number rules over strings: type, expected length, Luhn check and acceptance.
class CardCaptureCreditCardNumber {
  public:
    CardCaptureCreditCardNumber() = delete;

    // Each character's code minus that of "0"; meant for strings of ASCII digits.
    static DmzDigits toNumberArray(const std::string& string);
    static CardCaptureCreditCardType cardTypeFromDmzCardType(std::uint32_t dmzType);
    static bool passesLuhnChecksum(const std::string& number);
    // Of any string: non-digits are removed first.
    static CardCaptureCreditCardType cardTypeForCardNumber(const std::string& number);
    // The matching row's length; -1 when unrecognised or ambiguous.
    static int numberLengthForCardNumber(const std::string& number);
    // 4 for American Express, 3 for Visa, MasterCard, Discover and JCB, else -1.
    static int cvvLengthForCardType(CardCaptureCreditCardType type);
    // Only ASCII "0" to "9" count as digits.
    static std::string stringByRemovingNonNumbers(const std::string& string);
    static std::string stringbyRemovingSpaces(const std::string& string);
    static bool isValidNumber(const std::string& number);
};

}  // namespace tarvo
