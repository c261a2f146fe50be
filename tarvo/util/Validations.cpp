/*
 * Tests and filters text. The two tests go byte by byte and accept only non-empty ASCII, while
 * removal decodes one UTF-8 character at a time, so its predicate sees whole code points.
 */
#include "tarvo/util/Validations.h"

#include "tarvo/platform/foundation/UnicodeText.h"

namespace tarvo {

namespace {

bool isAsciiDigit(char c) {
    return c >= '0' && c <= '9';
}

bool isAsciiLetter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

}  // namespace

// Any byte at or above 0x80 belongs to a character outside both sets, so a byte-wise test is exact.
bool isNumeric(std::string_view text) {
    if (text.empty()) return false;
    for (char c : text) {
        if (!isAsciiDigit(c)) return false;
    }
    return true;
}

bool isAlphanumeric(std::string_view text) {
    if (text.empty()) return false;
    for (char c : text) {
        if (!isAsciiDigit(c) && !isAsciiLetter(c)) return false;
    }
    return true;
}

std::string removingCharactersInSet(std::string_view text, bool (*inSet)(char32_t)) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t pos = 0; pos < text.size();) {
        std::size_t length = 1;
        const char32_t c = foundation::decodeUtf8(text, pos, length);
        // The marker for invalid bytes is tested first, so it never reaches inSet and those bytes
        // are copied as they stand. Kept characters are copied in their original encoding.
        if (c == foundation::kInvalidUtf8 || !inSet(c)) out.append(text.substr(pos, length));
        pos += length;
    }
    return out;
}

std::string removingWhitespaceAndNewlines(std::string_view text) {
    return removingCharactersInSet(text, foundation::isWhitespaceOrNewline);
}

}  // namespace tarvo
