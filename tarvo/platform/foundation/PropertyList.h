#pragma once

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

// Reads a binary property list ("bplist00"). Every offset, reference, count and length is checked
// against the buffer; an array that holds itself, directly or not, is refused. None when the data is
// not a sound binary property list.
std::optional<PropertyListValue> parseBinaryPropertyList(const Data& data);

}  // namespace tarvo::foundation
