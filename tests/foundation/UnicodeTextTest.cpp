#include "tarvo/platform/foundation/UnicodeText.h"

#include <gtest/gtest.h>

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
    EXPECT_EQ(foundation::trimmedWhitespaceAndNewlines(" \t\n\r\f\v123\v\f\r\n\t ", WhitespaceSet::ascii),
              "123");
    EXPECT_EQ(foundation::trimmedWhitespaceAndNewlines(" \u00A0123\u3000\n", WhitespaceSet::ascii),
              "\u00A0123\u3000");
    EXPECT_EQ(foundation::trimmedWhitespaceAndNewlines("\u00A0", WhitespaceSet::ascii), "\u00A0");
    EXPECT_EQ(foundation::trimmedWhitespaceAndNewlines(" \t ", WhitespaceSet::ascii), "");
}

TEST(UnicodeText, LeadingCharactersCountWhatTheUserSees) {
    EXPECT_EQ(foundation::leadingCharacters("411111 1111", 6), "411111");
    EXPECT_EQ(foundation::leadingCharacters("e\u0301a", 1), "e\u0301");
    EXPECT_EQ(foundation::leadingCharacters("👍🏽x", 1), "👍🏽");
    EXPECT_EQ(foundation::leadingCharacters("ab", 5), "ab");
    EXPECT_EQ(foundation::leadingCharacters("ab", 0), "");
}

TEST(UnicodeText, WithoutBlanksRemovesOnlyTheBlank) {
    EXPECT_EQ(foundation::withoutBlanks(" 4111 1111\t1111\u00A01111 "), "41111111\t1111\u00A01111");
}

}  // namespace
}  // namespace tarvo
