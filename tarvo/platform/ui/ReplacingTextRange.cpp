/*
 * Cuts a UTF-16 range to the text, turns both its ends into byte offsets and joins the bytes
 * before it, the replacement and the bytes after it.
 */
#include "tarvo/platform/ui/ReplacingTextRange.h"

namespace tarvo::ui {

std::string replacingTextRange(std::string_view text, TextRange& range, std::string_view replacement) {
    const std::size_t length16 = text16::length(text);
    if (range.location > length16) range.location = length16;
    // Compared by subtraction, so a huge length cannot overflow a sum: in 5 units, location 3 with
    // length 10 leaves length 2.
    if (range.length > length16 - range.location) range.length = length16 - range.location;
    const std::size_t begin = text16::byteOffset(text, range.location);
    const std::size_t end = text16::byteOffset(text, range.location + range.length);
    std::string result;
    result.reserve(text.size() - (end - begin) + replacement.size());
    result.append(text.substr(0, begin));
    result.append(replacement);
    result.append(text.substr(end));
    return result;
}

}  // namespace tarvo::ui
