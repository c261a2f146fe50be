#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "tarvo/platform/foundation/Data.h"

namespace tarvo::foundation {

// One value of a property list. Arrays, strings (ASCII and UTF-16, given as UTF-8), data and integers
// are read in full; any other kind is only named.
struct PropertyListValue {
    enum class Kind { array, string, data, integer, dictionary, other };
    Kind kind = Kind::other;
    std::vector<PropertyListValue> array;
    std::string string;
    Data data;
    std::int64_t integer = 0;
};

// The most one parse may produce: the bytes of its data and strings and the slots of its arrays,
// counted as they are copied. Objects named many times are copied each time, so a small file could
// otherwise ask for gigabytes.
inline constexpr std::size_t kMaximumPropertyListBytes = std::size_t{64} << 20;

// Reads a binary property list ("bplist00"). Every offset, reference, count and length is checked
// against the buffer; an array that holds itself, directly or not, is refused, and so is a file that
// would produce more than kMaximumPropertyListBytes. None when the data is not a sound binary property
// list.
std::optional<PropertyListValue> parseBinaryPropertyList(const Data& data);

}  // namespace tarvo::foundation
