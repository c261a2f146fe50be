/*
 * Tests the mapping of font names, text measurement and attributed strings. Measurement goes
 * through a current measurer, which is the Pango one unless a scope installs another; real fonts
 * are therefore checked with tolerances and ratios, while a measurer with a fixed advance per
 * character allows exact sizes. The attributed string tests cover the conversion from UTF-16
 * ranges to byte runs and end by measuring a string with two font sizes.
 */
#include <gtest/gtest.h>

#include <memory>

#include "tarvo/platform/ui/AttributedString.h"
#include "tarvo/platform/ui/Font.h"
#include "tarvo/platform/ui/TextMeasurer.h"

namespace tarvo::ui {
namespace {

TEST(Font, NamesMapToDejaVuFamiliesWithWeightsAndFallBackWhenUnknown) {
    struct Case {
        const char* name;
        const char* family;
        bool bold;
        bool known;
    };
    // The weight in a name counts even when the face is unknown: "NoSuchFace-Heavy" falls back to
    // DejaVu Sans but stays bold. "Medium" does not count as bold.
    const Case cases[] = {
        {"Avenir-Medium", "DejaVu Sans", false, true},
        {"HelveticaNeue-Bold", "DejaVu Sans", true, true},
        {"Helvetica Neue", "DejaVu Sans", false, true},
        {"Courier", "DejaVu Sans Mono", false, true},
        {"TimesNewRomanPS-BoldMT", "DejaVu Serif", true, true},
        {"Georgia-Italic", "DejaVu Serif", false, true},
        {"NoSuchFace-Heavy", "DejaVu Sans", true, false},
        {"", "DejaVu Sans", false, false},
    };
    for (const auto& c : cases) {
        const Font font = Font::named(c.name, 10);
        EXPECT_EQ(font.familyName(), c.family) << c.name;
        EXPECT_EQ(font.isBold(), c.bold) << c.name;
        EXPECT_EQ(Font::isKnownName(c.name), c.known) << c.name;
        // The font keeps the name that was asked for, even though its family is the one it was
        // mapped to.
        EXPECT_EQ(font.fontName(), c.name);
        EXPECT_EQ(font.pointSize(), 10);
    }
    EXPECT_TRUE(Font::named("Georgia-Italic", 10).isItalic());
    EXPECT_EQ(Font::systemFontSize, 14);
    EXPECT_TRUE(Font::boldSystemFont(12).isBold());
    EXPECT_EQ(Font::boldSystemFont(12).withSize(20).pointSize(), 20);
    EXPECT_TRUE(Font::boldSystemFont(12).withSize(20).isBold());
}

TEST(PangoMeasurement, WrapsAtTheWidthAndLimitsLines) {
    const TextMeasurer& measurer = TextMeasurer::current();
    const Font font = Font::systemFont(14);
    const std::string text = "Ingresa los datos de tu tarjeta para continuar con el pago";

    const Size line = measurer.size(text, font);
    const double lineHeight = font.lineHeight();
    EXPECT_GT(line.width, 300);
    EXPECT_LT(line.width, 500);
    EXPECT_NEAR(line.height, lineHeight, 0.5);

    const Rect wrapped = measurer.boundingRect(text, font, 120);
    EXPECT_EQ(wrapped.origin, Point::zero());
    EXPECT_LE(wrapped.size.width, 120);
    EXPECT_GT(wrapped.size.width, 80);  // words fill most of each line
    // The number of lines is derived from the height, so the test does not depend on exactly where
    // the words wrap. The check on the height below then confirms a whole number of lines.
    const int lines = static_cast<int>(std::lround(wrapped.size.height / line.height));
    EXPECT_GE(lines, 3);
    EXPECT_NEAR(wrapped.size.height, lines * line.height, 0.5);

    // The text needs at least three lines at this width, as checked above, so the limit of two
    // really cuts something off.
    const Size two = measurer.size(AttributedString(text, {font, std::nullopt, std::nullopt}), 120, 2);
    EXPECT_NEAR(two.height, 2 * line.height, 0.5);

    // One point is one unit: twice the size is twice as wide (no hinting).
    EXPECT_NEAR(measurer.size(text, font.withSize(28)).width, 2 * line.width, 0.5);
    EXPECT_GT(measurer.size(text, Font::boldSystemFont(14)).width, line.width);
    // An unknown face measures as the system font; an empty text measures nothing.
    EXPECT_EQ(measurer.size(text, Font::named("Avenir-Medium", 14)), line);
    EXPECT_EQ(measurer.size("", font), Size::zero());
    // A hard line break makes two lines.
    EXPECT_NEAR(measurer.size("uno\ndos", font).height, 2 * line.height, 0.5);
}

TEST(FixedAdvanceMeasurement, GivesExactWidthsForTests) {
    // The factors multiply the point size: at size 10 the advance is 0.5 * 10 = 5 and the line
    // height 1.2 * 10 = 12.
    auto fixed = std::make_shared<FixedAdvanceTextMeasurer>(0.5, 1.2);
    const ScopedTextMeasurer scope(fixed);
    const TextMeasurer& m = TextMeasurer::current();
    // Compares addresses to show that the scope installed this very object; the exact sizes below
    // depend on it.
    ASSERT_EQ(&m, fixed.get());
    const Font font = Font::systemFont(10);  // 5 points per character, 12 per line
    struct Case {
        const char* text;
        double maxWidth;
        int lines;
        Size expected;
    };
    // A line limit of 0 means no limit. Width 30 holds six characters, so "ab cd" fits at 25 and
    // "ef" wraps, with the space at the break not counted. Width 20 holds four, which splits ten
    // letters into 4, 4 and 2: three lines, 36 high. An empty line between two breaks still takes
    // its height, but an empty text has none.
    const Case cases[] = {
        {"abcd", TextMeasurer::unlimited, 0, {20, 12}},
        {"ab cd ef", 30, 0, {25, 24}},    // "ab cd" | "ef"
        {"ab cd ef", 30, 1, {25, 12}},    // first line only
        {"abcdefghij", 20, 0, {20, 36}},  // a word wider than a line breaks anywhere
        {"ab\n\ncd", TextMeasurer::unlimited, 0, {10, 36}},
        {"", 100, 0, {0, 0}},
    };
    for (const auto& c : cases) EXPECT_EQ(m.size(c.text, font, c.maxWidth, c.lines), c.expected) << c.text;
    // The font asks the current measurer for its line height, so this too follows the scope.
    EXPECT_EQ(font.lineHeight(), 12);
}

TEST(FixedAdvanceMeasurement, ScopeRestoresThePangoMeasurer) {
    const TextMeasurer* before = &TextMeasurer::current();
    {
        const ScopedTextMeasurer scope(std::make_shared<FixedAdvanceTextMeasurer>());
        EXPECT_NE(&TextMeasurer::current(), before);
    }
    // The scope ends with the inner block, and the same object as before must be current again,
    // not just an equal one.
    EXPECT_EQ(&TextMeasurer::current(), before);
    EXPECT_NE(dynamic_cast<const PangoTextMeasurer*>(before), nullptr);
}

TEST(AttributedString, RunsFollowUtf16RangesAndCoalesce) {
    const Font bold = Font::boldSystemFont(12);
    // "ñ" is one UTF-16 unit in two bytes; the emoji is two units in four bytes.
    AttributedString s("añb😀c", {std::nullopt, Color::blackColor(), std::nullopt});
    EXPECT_EQ(s.length(), 6u);
    // The range is a start and a length in UTF-16 units, here units 1 to 5. Runs count bytes
    // instead: "ñb😀" takes 2 + 1 + 4 = 7 bytes, so its run goes from 1 to 8, with "a" and "c" as
    // the runs around it.
    s.addAttributes({bold, std::nullopt, std::nullopt}, {1, 4});  // "ñb😀"
    ASSERT_EQ(s.runs().size(), 3u);
    EXPECT_EQ(s.runs()[1].begin, 1u);
    EXPECT_EQ(s.runs()[1].end, 8u);
    EXPECT_EQ(s.runs()[1].attributes.font, bold);
    EXPECT_EQ(s.runs()[1].attributes.foregroundColor, Color::blackColor());  // merged, not replaced
    // This index is in UTF-16 units again: unit 5 is "c", just past the range, so it has no font.
    EXPECT_EQ(s.attributes(5).font, std::nullopt);

    // Setting replaces the attributes, which removes the bold font. All three runs are then equal
    // and merge into one.
    s.setAttributes({std::nullopt, Color::blackColor(), std::nullopt}, {0, 100});  // cut to the text
    EXPECT_EQ(s.runs().size(), 1u);

    AttributedString tail("!", {std::nullopt, Color::blackColor(), std::nullopt});
    // The appended text has the same attributes as the end of the string, so it extends the last
    // run and adds no new one.
    s.append(tail);
    EXPECT_EQ(s.string(), "añb😀c!");
    EXPECT_EQ(s.runs().size(), 1u);
    EXPECT_EQ(TextAttributes{}.resolvedFont(), Font::systemFont(12));
}

TEST(AttributedString, MeasuresEachRunInItsOwnFont) {
    AttributedString mixed("ancho ancho", {Font::systemFont(10), std::nullopt, std::nullopt});
    const Size plain = TextMeasurer::current().size(mixed);
    // Units 6 to 10 are the second word. Doubling one of two equal words makes the text somewhat
    // under 1.5 times as wide, hence the looser factor of 1.3, while the taller word sets the
    // height of the line.
    mixed.addAttributes({Font::systemFont(20), std::nullopt, std::nullopt}, {6, 5});
    const Size larger = TextMeasurer::current().size(mixed);
    EXPECT_GT(larger.width, plain.width * 1.3);
    EXPECT_GT(larger.height, plain.height * 1.5);
}

}  // namespace
}  // namespace tarvo::ui
