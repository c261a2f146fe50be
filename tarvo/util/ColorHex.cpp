#include "tarvo/util/ColorHex.h"

#include <cstdint>

#include "tarvo/platform/foundation/UnicodeText.h"

namespace tarvo {

namespace {

// The text without the non-alphanumeric characters at either end (combining marks count as
// alphanumeric, as on the platform).
std::string_view trimmed(std::string_view text) {
    std::size_t begin = 0;
    std::size_t end = 0;
    bool found = false;
    for (std::size_t pos = 0; pos < text.size();) {
        std::size_t length = 1;
        const char32_t c = foundation::decodeUtf8(text, pos, length);
        if (foundation::isUnicodeAlphanumeric(c)) {
            if (!found) begin = pos;
            found = true;
            end = pos + length;
        }
        pos += length;
    }
    if (!found) return {};
    return text.substr(begin, end - begin);
}

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The platform scanner's hexadecimal read: an optional 0x or 0X, then hexadecimal digits up to the first
// other character; nothing read gives 0, a value past 32 bits gives the largest one.
std::uint32_t scanHex(std::string_view text) {
    std::size_t pos = 0;
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X') && hexValue(text[2]) >= 0)
        pos = 2;
    std::uint64_t value = 0;
    for (; pos < text.size() && hexValue(text[pos]) >= 0; ++pos) {
        value = value * 16 + static_cast<std::uint64_t>(hexValue(text[pos]));
        if (value > UINT32_MAX) return UINT32_MAX;
    }
    return static_cast<std::uint32_t>(value);
}

}  // namespace

ui::Color colorFromHexString(std::string_view hexString) {
    const std::string_view hex = trimmed(hexString);
    const std::uint32_t v = scanHex(hex);
    std::uint32_t a = 255, r = 0, g = 0, b = 0;
    switch (foundation::characterCount(hex)) {
        case 3:
            r = (v >> 8) * 17, g = ((v >> 4) & 15) * 17, b = (v & 15) * 17;
            break;
        case 6:
            r = v >> 16, g = (v >> 8) & 255, b = v & 255;
            break;
        case 8:
            a = v >> 24, r = (v >> 16) & 255, g = (v >> 8) & 255, b = v & 255;
            break;
        default:
            break;
    }
    return ui::Color::rgba(r / 255.0, g / 255.0, b / 255.0, a / 255.0);
}

}  // namespace tarvo
