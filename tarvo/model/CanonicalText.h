#pragma once

#include <string>
#include <string_view>

namespace tarvo::model_detail {

// Text comparison by canonical equivalence: "é" written as one character equals "e" followed by a
// combining accent, and the Kelvin sign equals "K". The server's attribute names and plan identifiers
// are compared this way.

// The composed (NFC) form of UTF-8 text; ASCII text and text that is not valid UTF-8 come back unchanged.
std::string canonicalForm(std::string_view text);

bool canonicallyEqual(std::string_view a, std::string_view b);

}  // namespace tarvo::model_detail
