/*
 * Checks the parser that turns visual format strings into lists of layout constraints. A table of
 * cases pairs each format with the exact constraints expected, and separate tests cover malformed
 * input and the message for an unknown metric.
 */
#include <gtest/gtest.h>

#include "tarvo/platform/ui/VisualFormat.h"

namespace tarvo::ui {
namespace {

using A = LayoutAttribute;
using R = LayoutRelation;
constexpr auto kSuper = VisualFormatConstraint::superviewName;

struct FormatCase {
    const char* format;
    std::vector<VisualFormatConstraint> expected;
};

// Test names and failure messages show the format, never the bytes of the case.
void PrintTo(const FormatCase& c, std::ostream* out) {
    *out << '"' << c.format << '"';
}

class VisualFormatCases : public ::testing::TestWithParam<FormatCase> {};

TEST_P(VisualFormatCases, ParsesIntoConstraints) {
    // Shared by the whole table; formats that name no metric simply ignore them.
    const LayoutMetrics metrics{{"m0", 64}, {"pad", 12}};
    EXPECT_EQ(parseVisualFormat(GetParam().format, metrics), GetParam().expected) << GetParam().format;
}

const std::string S(kSuper);

// The lists are compared in order: a view's size constraints come before the one that places it.
// At the far edge the superview is the first item, which keeps the gap positive: "V:[v0(36)]-5-|"
// gives superview bottom = v0 bottom + 5. A bare hyphen stands for 20 points next to the superview
// and 8 between siblings, while views that touch get 0. A priority after @ applies to its own
// relation only, so in "(>=10,<=pad@750)" the first keeps the default.
INSTANTIATE_TEST_SUITE_P(
    Formats, VisualFormatCases,
    ::testing::Values(
        // Horizontal when no orientation is given; flush edges.
        FormatCase{
            "|[v]|",
            {{"v", A::leading, R::equal, S, A::leading, 0}, {S, A::trailing, R::equal, "v", A::trailing, 0}}},
        FormatCase{"H:|[v0]|",
                   {{"v0", A::leading, R::equal, S, A::leading, 0},
                    {S, A::trailing, R::equal, "v0", A::trailing, 0}}},
        FormatCase{
            "V:|[v0(m0)]",
            {{"v0", A::height, R::equal, "", A::notAnAttribute, 64}, {"v0", A::top, R::equal, S, A::top, 0}}},
        FormatCase{"H:|-8-[v0(38)]",
                   {{"v0", A::width, R::equal, "", A::notAnAttribute, 38},
                    {"v0", A::leading, R::equal, S, A::leading, 8}}},
        FormatCase{"V:[v0(36)]-5-|",
                   {{"v0", A::height, R::equal, "", A::notAnAttribute, 36},
                    {S, A::bottom, R::equal, "v0", A::bottom, 5}}},
        FormatCase{"H:[v0(49)]-0-|",
                   {{"v0", A::width, R::equal, "", A::notAnAttribute, 49},
                    {S, A::trailing, R::equal, "v0", A::trailing, 0}}},
        // Standard spacings, sibling relations, metrics, relations, priorities and view predicates.
        FormatCase{"H:|-[a]-[b]-|",
                   {{"a", A::leading, R::equal, S, A::leading, 20},
                    {"b", A::leading, R::equal, "a", A::trailing, 8},
                    {S, A::trailing, R::equal, "b", A::trailing, 20}}},
        FormatCase{
            "V:[a]-pad-[b(==a)]",
            {{"b", A::height, R::equal, "a", A::height, 0}, {"b", A::top, R::equal, "a", A::bottom, 12}}},
        FormatCase{"H:[a(>=10,<=pad@750)]-(>=-4@250)-|",
                   {{"a", A::width, R::greaterThanOrEqual, "", A::notAnAttribute, 10},
                    {"a", A::width, R::lessThanOrEqual, "", A::notAnAttribute, 12, 750},
                    {S, A::trailing, R::greaterThanOrEqual, "a", A::trailing, -4, 250}}},
        FormatCase{"[a][b]", {{"b", A::leading, R::equal, "a", A::trailing, 0}}}));

TEST(VisualFormat, RejectsMalformedFormats) {
    for (const char* format :
         {"", "|", "H:|[v", "H:[v(38]", "H:[v]-", "H:[v]-x-|", "[v]x", "H:[v(@2000)]", "H:[1v]"}) {
        // No metrics are passed, so the x in "H:[v]-x-|" has nothing to resolve to.
        EXPECT_THROW(parseVisualFormat(format, {}), VisualFormatError) << format;
    }
}

TEST(VisualFormat, NamesAnUnknownMetric) {
    try {
        parseVisualFormat("H:|-gap-[v]", {});
        // Reached only if the parser accepts the unknown name, which has to count as a failure.
        FAIL();
    } catch (const VisualFormatError& e) {
        EXPECT_NE(std::string(e.what()).find("\"gap\" is not a key in the metrics dictionary"),
                  std::string::npos);
    }
}

}  // namespace
}  // namespace tarvo::ui
