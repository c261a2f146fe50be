/*
 * A table of cases runs replacingTextRange on UTF-8 text with ranges counted in UTF-16 units, and
 * checks both the returned text and the range, which the call rewrites in place.
 */
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "tarvo/platform/ui/ReplacingTextRange.h"

namespace tarvo::ui {
namespace {

TEST(ReplacingTextRangeTest, ReplacesWholeCharactersWithinTheText) {
    struct Case {
        std::string name;
        std::string text;
        TextRange range;
        std::string replacement;
        std::string result;
        // The range expected after the call, clamped to the text: {5, 2} on "abc" becomes {3, 0},
        // so the replacement is appended.
        TextRange cut;
    };
    // Added to a location of 2 this length wraps round to 1, so an end computed by plain addition
    // would fall before the start.
    constexpr std::size_t huge = std::numeric_limits<std::size_t>::max();
    const std::string smile = "\U0001F600";  // two UTF-16 units
    const std::vector<Case> cases = {
        {"inside", "12 / 4", {5, 1}, "56", "12 / 56", {5, 1}},
        {"an insertion", "1234", {2, 0}, " ", "12 34", {2, 0}},
        {"past the end", "abc", {5, 2}, "d", "abcd", {3, 0}},
        {"a length past the end", "abc", {2, huge}, "", "ab", {2, 1}},
        {"after a character outside the basic plane",
         "a" + smile + "b",
         {3, 1},
         "c",
         "a" + smile + "c",
         {3, 1}},
        {"from inside a surrogate pair", "a" + smile, {2, 1}, "b", "a" + smile + "b", {2, 1}},
        {"over the pair", "a" + smile + "b", {1, 2}, "x", "axb", {1, 2}},
        {"multi-byte text", "caf\u00e9", {3, 1}, "e", "cafe", {3, 1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The call changes its range argument and the case is const, so it works on a copy.
        TextRange range = c.range;
        EXPECT_EQ(replacingTextRange(c.text, range, c.replacement), c.result);
        EXPECT_EQ(range, c.cut);
    }
}

}  // namespace
}  // namespace tarvo::ui
