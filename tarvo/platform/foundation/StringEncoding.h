#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "tarvo/platform/foundation/Data.h"

namespace tarvo::foundation {

// Text encodings by the platform's numbers.
enum class StringEncoding : unsigned long { ascii = 1, utf8 = 4, isoLatin1 = 5 };

// Whether `text` is well-formed UTF-8.
bool isValidUtf8(std::string_view text);

// Appends the UTF-8 bytes of one code point (at most 0x10FFFF, not a surrogate).
void appendUtf8(std::string& out, std::uint32_t codePoint);

// UTF-8 text into bytes of `encoding`; none when a character cannot be represented.
std::optional<Data> encodeString(const std::string& text, StringEncoding encoding);

// Bytes of `encoding` into UTF-8 text; none when the bytes are not valid in that encoding.
std::optional<std::string> decodeString(const Data& data, StringEncoding encoding);

}  // namespace tarvo::foundation
