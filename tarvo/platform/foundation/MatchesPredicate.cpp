#include "tarvo/platform/foundation/MatchesPredicate.h"

#include <cstdint>

namespace tarvo::foundation {

static_assert(sizeof(wchar_t) >= 4, "code points need a 32-bit wchar_t");

namespace {

// The standard library's backtracking matcher recurses once per character of a repeated class, so a long
// pasted text would overflow the stack; its breadth-first matcher keeps the depth to the pattern's size.
constexpr std::regex::flag_type kSyntax =
#ifdef __GLIBCXX__
    std::regex::ECMAScript | std::regex_constants::__polynomial;
#else
    std::regex::ECMAScript;
#endif

}  // namespace

MatchesPredicate::MatchesPredicate(std::string_view pattern)
    : pattern_(pattern), regex_(codePoints(pattern), kSyntax) {}

bool MatchesPredicate::evaluate(std::string_view text) const {
    return std::regex_match(codePoints(text), regex_);
}

std::wstring MatchesPredicate::codePoints(std::string_view utf8) {
    std::wstring out;
    out.reserve(utf8.size());
    std::size_t i = 0;
    while (i < utf8.size()) {
        const auto lead = static_cast<unsigned char>(utf8[i]);
        std::size_t length = 0;
        std::uint32_t cp = 0;
        std::uint32_t minimum = 0;
        if (lead < 0x80) {
            length = 1;
            cp = lead;
        } else if ((lead & 0xE0) == 0xC0) {
            length = 2;
            cp = lead & 0x1F;
            minimum = 0x80;
        } else if ((lead & 0xF0) == 0xE0) {
            length = 3;
            cp = lead & 0x0F;
            minimum = 0x800;
        } else if ((lead & 0xF8) == 0xF0) {
            length = 4;
            cp = lead & 0x07;
            minimum = 0x10000;
        }
        bool valid = length != 0 && i + length <= utf8.size();
        for (std::size_t k = 1; valid && k < length; ++k) {
            const auto next = static_cast<unsigned char>(utf8[i + k]);
            if ((next & 0xC0) != 0x80) valid = false;
            cp = (cp << 6) | (next & 0x3F);
        }
        // Overlong forms, surrogates and values past the last code point are stray bytes too.
        if (valid && (cp < minimum || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))) valid = false;
        if (valid) {
            out.push_back(static_cast<wchar_t>(cp));
            i += length;
        } else {
            out.push_back(static_cast<wchar_t>(0xFFFD));
            i += 1;
        }
    }
    return out;
}

}  // namespace tarvo::foundation
