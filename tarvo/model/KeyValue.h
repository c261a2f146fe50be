#pragma once

#include <string>

namespace tarvo {

// A (key, value) pair of text, as the signing-key table and the plan lists give them.
struct KeyValue {
    std::string key;
    std::string value;

    bool operator==(const KeyValue&) const = default;
};

}  // namespace tarvo
