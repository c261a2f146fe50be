#pragma once

#include <string>
#include <string_view>

namespace tarvo {

// SHA-512 of the text's UTF-8 bytes, all of them, as 128 lower-case hexadecimal characters.
// The empty text gives the digest of empty input.
std::string sha512Hex(std::string_view string);

}  // namespace tarvo
