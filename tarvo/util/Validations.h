#pragma once

#include <string>
#include <string_view>

namespace tarvo {

// True for non-empty text made only of the ASCII digits 0-9.
bool isNumeric(std::string_view text);

// True for non-empty text made only of ASCII letters and digits.
bool isAlphanumeric(std::string_view text);

// White space and line breaks as the platform counts them: Unicode Zs (U+0020, U+00A0, U+1680,
// U+2000-U+200A, U+202F, U+205F, U+3000), tab, U+000A-U+000D, U+0085, U+2028 and U+2029.
bool isWhitespaceOrNewline(char32_t c);

// The UTF-8 text with every character for which `inSet` answers true removed. Bytes that are not valid
// UTF-8 are kept as they are.
std::string removingCharactersInSet(std::string_view text, bool (*inSet)(char32_t));

std::string removingWhitespaceAndNewlines(std::string_view text);

}  // namespace tarvo
