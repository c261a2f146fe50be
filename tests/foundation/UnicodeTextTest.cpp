/*
 * Checks the text helpers on UTF-8 strings and single code points: trimming, taking leading
 * characters, removing blanks, reading digit values and classifying white space. The trimming and
 * digit tests walk tables whose rows sit on both sides of a boundary, and failures print the text
 * or the code point in hex.
 */
#include "tarvo/platform/foundation/UnicodeText.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace tarvo {
namespace {

TEST(UnicodeText, TrimmingTakesEveryUnicodeBlankAndLineBreakAtTheEnds) {
    struct Case {
        std::string text;
        std::string trimmed;
    };
    const std::vector<Case> cases = {
        {"123", "123"},
        {" \t123 \t", "123"},
        {"\u00A0123\u00A0", "123"},
        {"\u2000\u200A\u202F\u205F\u3000\u1680123", "123"},
        {"123\n\r\u000B\u000C\u0085\u2028\u2029", "123"},
        {"12 \u00A03", "12 \u00A03"},            // inner blanks stay
        {"\u200B123\uFEFF", "\u200B123\uFEFF"},  // zero-width characters are no white space
        {" \xFF ", "\xFF"},                      // a stray byte is kept as it is
        {"\u00A0 \n", ""},
        {"", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(foundation::trimmedWhitespaceAndNewlines(c.text), c.trimmed)
            << ::testing::PrintToString(c.text);
    }
}

TEST(UnicodeText, AsciiTrimmingLeavesTheOtherWhiteSpace) {
    using foundation::WhitespaceSet;
    // The ASCII set still covers vertical tab and form feed, not just blanks, tabs and line
    // breaks.
    EXPECT_EQ(foundation::trimmedWhitespaceAndNewlines(" \t\n\r\f\v123\v\f\r\n\t ", WhitespaceSet::ascii),
              "123");
    // Trimming stops at the first character outside the set: the outer blank and line break go,
    // while U+00A0 and U+3000 stay although the default set would take them.
    EXPECT_EQ(foundation::trimmedWhitespaceAndNewlines(" \u00A0123\u3000\n", WhitespaceSet::ascii),
              "\u00A0123\u3000");
    EXPECT_EQ(foundation::trimmedWhitespaceAndNewlines("\u00A0", WhitespaceSet::ascii), "\u00A0");
    EXPECT_EQ(foundation::trimmedWhitespaceAndNewlines(" \t ", WhitespaceSet::ascii), "");
}

TEST(UnicodeText, LeadingCharactersCountWhatTheUserSees) {
    EXPECT_EQ(foundation::leadingCharacters("411111 1111", 6), "411111");
    // The letter and its combining accent are two code points but count as one character, so
    // cutting by code point would lose the accent. The emoji with its skin tone below works the
    // same way.
    EXPECT_EQ(foundation::leadingCharacters("e\u0301a", 1), "e\u0301");
    EXPECT_EQ(foundation::leadingCharacters("👍🏽x", 1), "👍🏽");
    // Asking for more than there is returns the whole text.
    EXPECT_EQ(foundation::leadingCharacters("ab", 5), "ab");
    EXPECT_EQ(foundation::leadingCharacters("ab", 0), "");
}

TEST(UnicodeText, WithoutBlanksRemovesOnlyTheBlank) {
    // Only U+0020 goes, inside the text as well as at its ends; the tab and the no-break space
    // stay.
    EXPECT_EQ(foundation::withoutBlanks(" 4111 1111\t1111\u00A01111 "), "41111111\t1111\u00A01111");
}

TEST(UnicodeText, DecimalDigitsOfEveryScriptHaveTheirValueAndNothingNextToThemDoes) {
    struct Case {
        char32_t c;
        int value;
    };
    // Rows just outside a run of ten digits expect -1, as do superscript two (U+00B2) and circled
    // four (U+2463), which are numeric but not decimal digits. From U+1D7CE to U+1D7FF five runs
    // follow each other without a gap, so the value restarts at 0 on U+1D7D8, and the last one, at
    // distance 49, is 9.
    for (const auto& c : {Case{U'0', 0},
                          Case{U'9', 9},
                          Case{U'/', -1},
                          Case{U':', -1},
                          Case{0x065F, -1},
                          Case{0x0660, 0},
                          Case{0x0669, 9},
                          Case{0x066A, -1},
                          Case{0x096F, 9},
                          Case{0xFF10, 0},
                          Case{0xFF19, 9},
                          Case{0xFF1A, -1},
                          Case{0x00B2, -1},
                          Case{0x2463, -1},
                          Case{0x1D7CE, 0},
                          Case{0x1D7D7, 9},
                          Case{0x1D7D8, 0},
                          Case{0x1D7FF, 9},
                          Case{0x11F59, 9},
                          Case{0x1E4F0, 0},
                          Case{0x1FBF9, 9},
                          Case{0x1FBFA, -1},
                          Case{foundation::kInvalidUtf8, -1}}) {
        EXPECT_EQ(foundation::decimalDigitValue(c.c), c.value) << std::hex << static_cast<std::uint32_t>(c.c);
    }
}

TEST(UnicodeText, SpaceSeparatorsAreTheBlanksAndNotTheTabsLineBreaksOrZeroWidthSpace) {
    for (const char32_t c : {U' ', char32_t{0xA0}, char32_t{0x1680}, char32_t{0x2000}, char32_t{0x2007},
                             char32_t{0x200A}, char32_t{0x202F}, char32_t{0x205F}, char32_t{0x3000}}) {
        EXPECT_TRUE(foundation::isSpaceSeparator(c)) << std::hex << static_cast<std::uint32_t>(c);
        EXPECT_TRUE(foundation::isWhitespaceOrNewline(c)) << std::hex << static_cast<std::uint32_t>(c);
    }
    // Not being a space separator does not rule out white space: the tab, the line feed, U+0085
    // and U+2028 are still trimmed by the default set.
    for (const char32_t c : {U'\t', U'\n', char32_t{0x85}, char32_t{0x180E}, char32_t{0x200B},
                             char32_t{0x2028}, char32_t{0xFEFF}}) {
        EXPECT_FALSE(foundation::isSpaceSeparator(c)) << std::hex << static_cast<std::uint32_t>(c);
    }
}

}  // namespace
}  // namespace tarvo
