#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace tarvo {

// The core's card types; Maestro has no public counterpart.
enum DmzCardType : std::uint32_t {
    DmzCardTypeUnrecognized = 0,
    DmzCardTypeAmbiguous = 1,
    DmzCardTypeAmex = 2,
    DmzCardTypeJCB = 3,
    DmzCardTypeVisa = 4,
    DmzCardTypeMastercard = 5,
    DmzCardTypeDiscover = 6,
    DmzCardTypeMaestro = 7,
};

// What the prefix table says about a number.
struct DmzCardInfo {
    std::uint32_t card_type = DmzCardTypeUnrecognized;
    std::int32_t number_length = -1;
    std::int32_t prefix_length = 1;
    std::int64_t min_prefix = 9;
    std::int64_t max_prefix = 9;
    friend bool operator==(const DmzCardInfo&, const DmzCardInfo&) = default;
};

// A number as one byte per digit (0 to 9). A vector, so a long input is neither cut nor overrun.
using DmzDigits = std::vector<std::uint8_t>;

// A count of 0 passes.
bool dmz_passes_luhn_checksum(const std::uint8_t* digits, std::size_t count);
inline bool dmz_passes_luhn_checksum(const DmzDigits& digits) {
    return dmz_passes_luhn_checksum(digits.data(), digits.size());
}

// With `ambiguous_ok` a row is a candidate when its length is at least the count, so a partial number
// is typed as soon as one row alone can still fit it.
DmzCardInfo dmz_card_info_for_prefix_and_length(const std::uint8_t* digits, std::size_t count,
                                                bool ambiguous_ok);
inline DmzCardInfo dmz_card_info_for_prefix_and_length(const DmzDigits& digits, bool ambiguous_ok) {
    return dmz_card_info_for_prefix_and_length(digits.data(), digits.size(), ambiguous_ok);
}

}  // namespace tarvo
