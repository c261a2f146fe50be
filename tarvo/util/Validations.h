#pragma once

#include <string>
#include <string_view>

namespace tarvo {

// True for non-empty text made only of the ASCII digits 0-9.
bool isNumeric(std::string_view text);

// True for non-empty text made only of ASCII letters and digits.
bool isAlphanumeric(std::string_view text);

// The UTF-8 text with every character for which `inSet` answers true removed. Bytes that are not valid
// UTF-8 are kept as they are.
std::string removingCharactersInSet(std::string_view text, bool (*inSet)(char32_t));

std::string removingWhitespaceAndNewlines(std::string_view text);

}  // namespace tarvo
