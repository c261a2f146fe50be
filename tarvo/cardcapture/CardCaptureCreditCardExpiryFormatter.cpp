/*
 * Converts between expiry text such as "03 / 27" and the month and year of a card info object.
 * Parsing splits at the first slash, keeps only the digits of each piece and widens a short year;
 * formatting writes both back as two digits. Parsing fails only when the object holds something
 * other than card info.
 */
#include "tarvo/cardcapture/CardCaptureCreditCardExpiryFormatter.h"

#include <cstdio>
#include <limits>

#include "tarvo/cardcapture/CardCaptureCreditCardNumber.h"

namespace tarvo {

namespace {

// The integer value of the text's digits; 0 without any, and held at the largest value rather than
// wrapping on a long run of digits.
unsigned long digitValue(const std::string& text) {
    // Up to this limit, multiplying by ten and adding a digit cannot overflow.
    constexpr unsigned long limit = std::numeric_limits<unsigned long>::max() / 10 - 9;
    unsigned long value = 0;
    for (char c : CardCaptureCreditCardNumber::stringByRemovingNonNumbers(text)) {
        if (value > limit) return std::numeric_limits<unsigned long>::max();
        value = value * 10 + static_cast<unsigned long>(c - '0');
    }
    return value;
}

}  // namespace

bool CardCaptureCreditCardExpiryFormatter::getObjectValue(CardCaptureFormatterObject& object,
                                                          const std::string& string,
                                                          std::string* errorDescription) const {
    auto* info = std::get_if<CardCaptureCreditCardInfo>(&object);
    if (!info) {
        if (errorDescription) *errorDescription = "Unknown object type";
        return false;
    }
    const std::size_t slash = string.find('/');
    // Without a slash the whole text is read as the month, and the year stays 0.
    const unsigned long month = digitValue(string.substr(0, slash));
    unsigned long year = 0;
    if (slash != std::string::npos) {
        // The second piece ends at a further slash, if any.
        const std::size_t next = string.find('/', slash + 1);
        year = digitValue(
            string.substr(slash + 1, next == std::string::npos ? std::string::npos : next - slash - 1));
    }
    // Puts short years in this century: 27 becomes 2027, a missing year 2000, and 1999 becomes
    // 2099. The month goes on without a range check, so 13 is passed as 13.
    if (year < 2000) year = 2000 + year % 100;
    info->setExpiryMonth(month);
    info->setExpiryYear(year);
    return true;
}

std::optional<std::string> CardCaptureCreditCardExpiryFormatter::stringForObjectValue(
    const CardCaptureFormatterObject& object) const {
    const auto* info = std::get_if<CardCaptureCreditCardInfo>(&object);
    if (!info) return std::nullopt;
    char text[64];
    // The remainders keep each part to two digits, so month 3 of 2027 gives "03 / 27".
    std::snprintf(text, sizeof text, "%02lu / %02lu", info->expiryMonth() % 100, info->expiryYear() % 100);
    return std::string(text);
}

}  // namespace tarvo
