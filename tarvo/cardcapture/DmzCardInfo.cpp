/*
 * Finds a card's type from its leading digits and checks Luhn sums, over arrays holding one digit
 * per byte. The type lookup tries the whole prefix table, counts the rows the digits fit and
 * answers with a row only when it is the single match. Nothing is kept between calls.
 */
#include "tarvo/cardcapture/DmzCardInfo.h"

#include <array>

namespace tarvo {

namespace {

// Both bounds are inclusive and have exactly prefixLength digits, which the scaling of short
// inputs relies on.
struct PrefixRow {
    std::uint32_t type;
    std::int32_t length;
    std::int32_t prefixLength;
    std::int64_t min;
    std::int64_t max;
};

// Searched in this order; the 14-digit ranges are typed Discover.
constexpr std::array<PrefixRow, 19> kPrefixTable = {{
    {DmzCardTypeDiscover, 14, 3, 300, 305}, {DmzCardTypeDiscover, 14, 3, 309, 309},
    {DmzCardTypeAmex, 15, 2, 34, 34},       {DmzCardTypeJCB, 16, 4, 3528, 3589},
    {DmzCardTypeDiscover, 14, 2, 36, 36},   {DmzCardTypeDiscover, 14, 2, 38, 39},
    {DmzCardTypeAmex, 15, 2, 37, 37},       {DmzCardTypeVisa, 16, 1, 4, 4},
    {DmzCardTypeMaestro, 16, 2, 50, 50},    {DmzCardTypeMastercard, 16, 2, 51, 55},
    {DmzCardTypeMaestro, 16, 2, 56, 59},    {DmzCardTypeDiscover, 16, 4, 6011, 6011},
    {DmzCardTypeMaestro, 16, 2, 61, 61},    {DmzCardTypeDiscover, 16, 2, 62, 62},
    {DmzCardTypeMaestro, 16, 2, 63, 63},    {DmzCardTypeDiscover, 16, 3, 644, 649},
    {DmzCardTypeDiscover, 16, 2, 65, 65},   {DmzCardTypeMaestro, 16, 2, 66, 69},
    {DmzCardTypeDiscover, 16, 2, 88, 88},
}};

std::int64_t leadingValue(const std::uint8_t* digits, std::size_t count) {
    std::int64_t value = 0;
    for (std::size_t i = 0; i < count; ++i) value = value * 10 + digits[i];
    return value;
}

std::int64_t powerOfTen(std::size_t exponent) {
    std::int64_t value = 1;
    while (exponent-- > 0) value *= 10;
    return value;
}

}  // namespace

// Doubles every second digit from the right and adds the decimal digits of each product: 8 becomes
// 16 and adds 7. For the digits 1, 8 the sum is 8 + 2 = 10, which passes.
bool dmz_passes_luhn_checksum(const std::uint8_t* digits, std::size_t count) {
    unsigned sum = 0;
    for (std::size_t position = 0; position < count; ++position) {
        unsigned value = digits[count - 1 - position];
        if (position % 2 == 1) value *= 2;
        sum += value / 10 + value % 10;
    }
    return sum % 10 == 0;
}

DmzCardInfo dmz_card_info_for_prefix_and_length(const std::uint8_t* digits, std::size_t count,
                                                bool ambiguous_ok) {
    const DmzCardInfo unrecognized{};
    if (count == 0) return unrecognized;
    std::size_t fits = 0;
    const PrefixRow* last = nullptr;
    for (const PrefixRow& row : kPrefixTable) {
        const auto length = static_cast<std::size_t>(row.length);
        // Without ambiguous_ok only complete numbers match, so 15 digits leave just the Amex rows.
        if (ambiguous_ok ? length < count : length != count) continue;
        const auto prefixLength = static_cast<std::size_t>(row.prefixLength);
        bool fit;
        if (count >= prefixLength) {
            const std::int64_t value = leadingValue(digits, prefixLength);
            fit = row.min <= value && value <= row.max;
        } else {
            // With fewer digits than the prefix, the bounds are cut to the same number of digits.
            // For 6, 4 the row 644 to 649 has scale 10 and becomes 64 to 64, so it fits.
            const std::int64_t value = leadingValue(digits, count);
            const std::int64_t scale = powerOfTen(prefixLength - count);
            fit = row.min / scale <= value && value <= row.max / scale;
        }
        if (fit) {
            ++fits;
            last = &row;
        }
    }
    if (fits == 0) return unrecognized;
    // Rows are counted, not types: 3, 0 with ambiguous_ok fits both 300 to 305 and 309, so the
    // answer is ambiguous although both rows are Discover.
    if (fits > 1) return DmzCardInfo{DmzCardTypeAmbiguous, -1, 1, 9, 9};
    return DmzCardInfo{last->type, last->length, last->prefixLength, last->min, last->max};
}

}  // namespace tarvo
