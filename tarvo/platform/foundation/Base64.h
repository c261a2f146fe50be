#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "tarvo/platform/foundation/Data.h"

namespace tarvo::foundation {

// Standard base64 ("+/" alphabet, "=" padding) on one line, no line breaks.
std::string base64Encode(const Data& data);

// Strict decoding: any character outside the alphabet, a misplaced "=" or a length that is not a
// multiple of four refuses the whole text.
std::optional<Data> base64DecodeStrict(std::string_view text);

// Lenient decoding: characters outside the alphabet (line breaks, blanks, anything else) are skipped
// first; the rest must then decode strictly.
std::optional<Data> base64DecodeLenient(std::string_view text);

}  // namespace tarvo::foundation
