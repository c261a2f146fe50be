/*
 * Walks UTF-8 text by code point and by user-perceived character, and classifies code points with
 * range tables. The decoder is the base: finding a character's end and trimming both call it,
 * while counting and taking a prefix step from one character end to the next. A malformed byte
 * counts as one unit of length 1, so these walks move forward on any input. Nothing is kept
 * between calls, and the functions returning views point into the caller's text, which must
 * outlive them.
 */
#include "tarvo/platform/foundation/UnicodeText.h"

#include <algorithm>
#include <iterator>
#include <string>
#include <utility>

namespace tarvo::foundation {

namespace {

// Both bounds are inclusive. The scan is linear, so the order of the ranges does not matter.
bool inRanges(char32_t c, std::initializer_list<std::pair<char32_t, char32_t>> ranges) {
    for (const auto& [low, high] : ranges) {
        if (c >= low && c <= high) return true;
    }
    return false;
}

// Code points that attach to the character before them: combining marks, Hangul vowels and finals
// (U+1160-U+11FF), the zero-width joiners, variation selectors, skin tones (U+1F3FB-U+1F3FF) and
// tag characters. The early return spares ASCII and Latin-1 text the table scan.
bool extendsPrevious(char32_t c) {
    if (c < 0x0300) return false;
    return inRanges(
        c, {
               {0x0300, 0x036F}, {0x0483, 0x0489},   {0x0591, 0x05BD},   {0x05BF, 0x05BF},   {0x05C1, 0x05C2},
               {0x05C4, 0x05C5}, {0x05C7, 0x05C7},   {0x0610, 0x061A},   {0x064B, 0x065F},   {0x0670, 0x0670},
               {0x06D6, 0x06DC}, {0x06DF, 0x06E4},   {0x06E7, 0x06E8},   {0x06EA, 0x06ED},   {0x0900, 0x0903},
               {0x093A, 0x094F}, {0x0951, 0x0957},   {0x0962, 0x0963},   {0x0E31, 0x0E31},   {0x0E34, 0x0E3A},
               {0x0E47, 0x0E4E}, {0x1160, 0x11FF},   {0x1AB0, 0x1AFF},   {0x1DC0, 0x1DFF},   {0x200C, 0x200D},
               {0x20D0, 0x20FF}, {0x302A, 0x302F},   {0x3099, 0x309A},   {0xFE00, 0xFE0F},   {0xFE20, 0xFE2F},
               {0xFF9E, 0xFF9F}, {0x1F3FB, 0x1F3FF}, {0xE0020, 0xE007F}, {0xE0100, 0xE01EF},
           });
}

// The 26 flag letters; two in a row make one flag.
bool isRegionalIndicator(char32_t c) {
    return c >= 0x1F1E6 && c <= 0x1F1FF;
}

}  // namespace

char32_t decodeUtf8(std::string_view text, std::size_t pos, std::size_t& length) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(pos);
    // Set before any check, so each failure path tells the caller to step over a single byte and
    // try again at the next one.
    length = 1;
    if (lead < 0x80) return lead;
    std::size_t count;
    char32_t value;
    char32_t minimum;
    if ((lead & 0xE0) == 0xC0) {
        count = 2, value = lead & 0x1F, minimum = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        count = 3, value = lead & 0x0F, minimum = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        count = 4, value = lead & 0x07, minimum = 0x10000;
    } else {
        return kInvalidUtf8;
    }
    // Guards the reads below: E2 82 at the end of the text needs a third byte and is reported as
    // invalid.
    if (pos + count > text.size()) return kInvalidUtf8;
    for (std::size_t i = 1; i < count; ++i) {
        const unsigned char next = byte(pos + i);
        if ((next & 0xC0) != 0x80) return kInvalidUtf8;
        value = (value << 6) | (next & 0x3F);
    }
    // `minimum` catches overlong forms: C0 AF decodes to 0x2F, which is below 0x80 and should have
    // been one byte.
    if (value < minimum || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return kInvalidUtf8;
    length = count;
    return value;
}

std::size_t characterEnd(std::string_view text, std::size_t pos) {
    std::size_t length = 1;
    const char32_t first = decodeUtf8(text, pos, length);
    pos += length;
    // An invalid byte stands alone; a combining mark after it starts a character of its own.
    if (first == kInvalidUtf8) return pos;
    // Takes at most one partner, so four flag letters in a row make two characters of eight bytes
    // each.
    if (isRegionalIndicator(first) && pos < text.size()) {
        if (isRegionalIndicator(decodeUtf8(text, pos, length))) pos += length;
    }
    // After U+200D the next valid code point is taken whatever it is, which keeps joined emoji
    // whole: U+1F468 U+200D U+1F469 is one character of 4 + 3 + 4 = 11 bytes. U+200D itself gets
    // in through the table of extending code points.
    bool joinNext = false;
    while (pos < text.size()) {
        const char32_t next = decodeUtf8(text, pos, length);
        if (next == kInvalidUtf8 || !(joinNext || extendsPrevious(next))) break;
        joinNext = next == 0x200D;
        pos += length;
    }
    return pos;
}

std::size_t characterCount(std::string_view text) {
    std::size_t n = 0;
    for (std::size_t pos = 0; pos < text.size(); pos = characterEnd(text, pos)) ++n;
    return n;
}

bool isUnicodeAlphanumeric(char32_t c) {
    if (c < 0x80) return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    // Must come before the table: the marker lies in none of its ranges and would otherwise count
    // as alphanumeric.
    if (c == kInvalidUtf8) return false;
    if (c <= 0xFF) {
        // Latin-1: the letters, plus ª µ º and the superscript and fraction digits.
        return c >= 0xC0 ? (c != 0xD7 && c != 0xF7)
                         : (c == 0xAA || c == 0xB2 || c == 0xB3 || c == 0xB5 || c == 0xB9 || c == 0xBA ||
                            (c >= 0xBC && c <= 0xBE));
    }
    // From U+0100 on the test is inverted: whatever the table does not list counts as
    // alphanumeric, unassigned code points included. A new symbol block has to be added here to be
    // excluded.
    const bool notAlphanumeric = inRanges(
        c,
        {
            {0x037E, 0x037E}, {0x0387, 0x0387},   {0x055A, 0x055F},   {0x0589, 0x058A},    {0x05BE, 0x05BE},
            {0x05C0, 0x05C0}, {0x05C3, 0x05C3},   {0x05C6, 0x05C6},   {0x05F3, 0x05F4},    {0x0600, 0x060F},
            {0x061B, 0x061F}, {0x066A, 0x066D},   {0x06D4, 0x06D4},   {0x0964, 0x0965},    {0x0970, 0x0970},
            {0x0E3F, 0x0E3F}, {0x0E4F, 0x0E4F},   {0x0E5A, 0x0E5B},   {0x1680, 0x1680},    {0x180E, 0x180E},
            {0x2000, 0x206F}, {0x20A0, 0x20CF},   {0x2190, 0x23FF},   {0x2400, 0x245F},    {0x2500, 0x2775},
            {0x2794, 0x2BFF}, {0x2E00, 0x2E7F},   {0x3000, 0x3004},   {0x3008, 0x3020},    {0x3030, 0x3030},
            {0x303D, 0x303F}, {0xD800, 0xF8FF},   {0xFD3E, 0xFD3F},   {0xFE10, 0xFE1F},    {0xFE30, 0xFE6F},
            {0xFEFF, 0xFEFF}, {0xFF01, 0xFF0F},   {0xFF1A, 0xFF20},   {0xFF3B, 0xFF40},    {0xFF5B, 0xFF65},
            {0xFFE0, 0xFFFF}, {0x1F000, 0x1FAFF}, {0xE0000, 0xE007F}, {0xF0000, 0x10FFFF},
        });
    return !notAlphanumeric;
}

// Cuts only at character ends, so a base letter keeps its marks and no UTF-8 sequence is split. A
// count of 0 gives an empty view.
std::string_view leadingCharacters(std::string_view text, std::size_t count) {
    std::size_t end = 0;
    for (std::size_t i = 0; i < count && end < text.size(); ++i) end = characterEnd(text, end);
    return text.substr(0, end);
}

std::string withoutBlanks(std::string_view text) {
    std::string result(text);
    // Removing single bytes is fine in UTF-8, as 0x20 does not occur inside a multi-byte sequence.
    std::erase(result, ' ');
    return result;
}

bool isSpaceSeparator(char32_t c) {
    if (c < 0x80) return c == 0x20;
    switch (c) {
        case 0xA0:
        case 0x1680:
        case 0x202F:
        case 0x205F:
        case 0x3000:
            return true;
        default:
            return c >= 0x2000 && c <= 0x200A;
    }
}

bool isWhitespaceOrNewline(char32_t c) {
    return isSpaceSeparator(c) || (c >= 0x09 && c <= 0x0D) || c == 0x85 || c == 0x2028 || c == 0x2029;
}

int decimalDigitValue(char32_t c) {
    if (c < 0x80) return c >= '0' && c <= '9' ? static_cast<int>(c - '0') : -1;
    // The zero of every run of ten decimal digits; each run holds 0 to 9 in order.
    static constexpr char32_t kZeros[] = {
        0x0660,  0x06F0,  0x07C0,  0x0966,  0x09E6,  0x0A66,  0x0AE6,  0x0B66,  0x0BE6,  0x0C66,
        0x0CE6,  0x0D66,  0x0DE6,  0x0E50,  0x0ED0,  0x0F20,  0x1040,  0x1090,  0x17E0,  0x1810,
        0x1946,  0x19D0,  0x1A80,  0x1A90,  0x1B50,  0x1BB0,  0x1C40,  0x1C50,  0xA620,  0xA8D0,
        0xA900,  0xA9D0,  0xA9F0,  0xAA50,  0xABF0,  0xFF10,  0x104A0, 0x10D30, 0x11066, 0x110F0,
        0x11136, 0x111D0, 0x112F0, 0x11450, 0x114D0, 0x11650, 0x116C0, 0x11730, 0x118E0, 0x11950,
        0x11C50, 0x11D50, 0x11DA0, 0x11F50, 0x16A60, 0x16AC0, 0x16B50, 0x1D7CE, 0x1D7D8, 0x1D7E2,
        0x1D7EC, 0x1D7F6, 0x1E140, 0x1E2F0, 0x1E4F0, 0x1E950, 0x1FBF0,
    };
    // The binary search needs `kZeros` in ascending order. It finds the first zero above `c`, so
    // the entry before it is the only run that can hold `c`: U+0665 lies 5 past U+0660 and gives
    // 5, while U+066A lies 10 past it and gives -1. Below U+0660 there is no entry before, hence
    // the test against the start.
    const auto* const after = std::upper_bound(std::begin(kZeros), std::end(kZeros), c);
    if (after == std::begin(kZeros) || c - after[-1] > 9) return -1;
    return static_cast<int>(c - after[-1]);
}

std::string_view trimmedWhitespaceAndNewlines(std::string_view text, WhitespaceSet set) {
    const auto trimmed = [set](char32_t c) {
        // With the ASCII set, a no-break space at an end counts as content and stops the trimming
        // there.
        return (set == WhitespaceSet::unicode || c < 0x80) && isWhitespaceOrNewline(c);
    };
    // Walks forward once: the kept part runs from the first to the end of the last code point that is no
    // white space. Invalid bytes are no white space.
    std::size_t first = std::string_view::npos;
    // Moves on with each kept code point, so inner white space stays: for " a b ", `first` is 1
    // and `last` ends at 4, giving "a b".
    std::size_t last = 0;
    for (std::size_t pos = 0; pos < text.size();) {
        std::size_t length = 1;
        const char32_t c = decodeUtf8(text, pos, length);
        if (c == kInvalidUtf8 || !trimmed(c)) {
            if (first == std::string_view::npos) first = pos;
            last = pos + length;
        }
        pos += length;
    }
    // Empty text, or nothing but white space.
    if (first == std::string_view::npos) return {};
    return text.substr(first, last - first);
}

}  // namespace tarvo::foundation
