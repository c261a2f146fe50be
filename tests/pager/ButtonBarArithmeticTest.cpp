/*
 * Checks the pure arithmetic behind the tab strip with plain numbers: no view, window or fixture
 * is involved. It covers how wide tabs become when they share the strip, where the strip scrolls
 * to for a given cell, whether it scrolls at all, and where the selection bar lies. The tests
 * share no state and can run in any order.
 */
#include "tarvo/pager/ButtonBarArithmetic.h"

#include <gtest/gtest.h>

namespace tarvo {
namespace {

using ui::EdgeInsets;
using ui::Rect;

// Prepares the input as a strip would: the gaps between n cells are taken off and the rest is
// split evenly. The function under test returns one common width, and each cell then takes the
// larger of that and its own minimum, so wide cells are never shrunk. The list must not be empty,
// because n is the divisor.
std::vector<double> stretch(const std::vector<double>& minimum, double available, double spacing) {
    const double n = static_cast<double>(minimum.size());
    const double suggested = (available - (n - 1) * spacing) / n;
    const double common = ButtonBarArithmetic::stretchedCellWidth(minimum, suggested, 0, available, spacing);
    std::vector<double> widths;
    for (double w : minimum) widths.push_back(std::max(w, common));
    return widths;
}

TEST(ButtonBarArithmeticTest, StretchedWidths) {
    // The share is 160. 200 is above it and stays, so the other cell gets 320 - 200 = 120.
    EXPECT_EQ(stretch({200, 50}, 320, 0), (std::vector<double>{200, 120}));
    EXPECT_EQ(stretch({100, 100}, 320, 0), (std::vector<double>{160, 160}));
    // Equal to the fair share counts as small.
    EXPECT_EQ(stretch({160, 10}, 320, 0), (std::vector<double>{160, 160}));
    // Two gaps of 10 leave 290 of the 310 points. All three minimums are below a third of that, so
    // the cells come out equal.
    const auto three = stretch({50, 60, 70}, 310, 10);
    for (double w : three) EXPECT_NEAR(w, 290.0 / 3, 1e-9);
    // Two rounds: 300 is large at 166.7, then 120 turns large at (500 - 300) / 2 = 100.
    EXPECT_EQ(stretch({300, 120, 10}, 500, 0), (std::vector<double>{300, 120, 80}));
}

TEST(ButtonBarArithmeticTest, EveryCellLargeKeepsTheSuggestedWidth) {
    // Called directly with cells that do not fit: no division by zero, the suggestion comes back.
    EXPECT_DOUBLE_EQ(ButtonBarArithmetic::stretchedCellWidth({200, 200}, 150, 0, 300, 0), 150);
    EXPECT_DOUBLE_EQ(ButtonBarArithmetic::stretchedCellWidth({200}, 100, 0, 100, 0), 100);
    EXPECT_DOUBLE_EQ(ButtonBarArithmetic::stretchedCellWidth({}, 100, 0, 100, 0), 100);
}

TEST(ButtonBarArithmeticTest, ContentOffsetByAlignment) {
    const EdgeInsets inset{0, 5, 0, 7};
    const Rect cell{400, 0, 100, 44};
    const double strip = 320, content = 1000;
    // The cell starts at 400 and left alignment keeps the left inset of 5 in front of it: 400 - 5
    // = 395.
    EXPECT_DOUBLE_EQ(ButtonBarArithmetic::contentOffsetForCell(SelectedBarAlignment::left, cell, 3, 6, strip,
                                                               inset, content),
                     395);
    // Centred in the full strip width: 400 - (320 - 100) / 2 = 290. The unequal insets play no
    // part; centring between them would give 291.
    EXPECT_DOUBLE_EQ(ButtonBarArithmetic::contentOffsetForCell(SelectedBarAlignment::center, cell, 3, 6,
                                                               strip, inset, content),
                     290);
    EXPECT_DOUBLE_EQ(ButtonBarArithmetic::contentOffsetForCell(SelectedBarAlignment::right, cell, 3, 6, strip,
                                                               inset, content),
                     400 - (320 - 7 - 100));
    // Clamped at both ends.
    EXPECT_DOUBLE_EQ(ButtonBarArithmetic::contentOffsetForCell(SelectedBarAlignment::center, {10, 0, 100, 44},
                                                               0, 6, strip, inset, content),
                     0);
    EXPECT_DOUBLE_EQ(ButtonBarArithmetic::contentOffsetForCell(SelectedBarAlignment::center, {950, 0, 50, 44},
                                                               5, 6, strip, inset, content),
                     680);
}

TEST(ButtonBarArithmeticTest, ProgressiveAlignsLeftThenRightForTheLast) {
    const EdgeInsets inset{0, 5, 0, 7};
    const double strip = 320, content = 1000;
    // Tab 1 is the middle one of three and still aligns left, so the alignment does not shift
    // gradually from tab to tab; only the last one changes sides. The expected offsets are 295 and
    // 395, well inside the limits, so clamping cannot hide a difference.
    for (int index : {0, 1}) {
        const Rect cell{300.0 + index * 100, 0, 100, 44};
        EXPECT_DOUBLE_EQ(ButtonBarArithmetic::contentOffsetForCell(SelectedBarAlignment::progressive, cell,
                                                                   index, 3, strip, inset, content),
                         ButtonBarArithmetic::contentOffsetForCell(SelectedBarAlignment::left, cell, index, 3,
                                                                   strip, inset, content));
    }
    const Rect last{600, 0, 100, 44};
    // Right alignment gives 600 - (320 - 7 - 100) = 387, whereas left alignment would give 595.
    EXPECT_DOUBLE_EQ(ButtonBarArithmetic::contentOffsetForCell(SelectedBarAlignment::progressive, last, 2, 3,
                                                               strip, inset, content),
                     ButtonBarArithmetic::contentOffsetForCell(SelectedBarAlignment::right, last, 2, 3, strip,
                                                               inset, content));
    // One tab: nothing to divide by, aligned left.
    EXPECT_DOUBLE_EQ(ButtonBarArithmetic::contentOffsetForCell(SelectedBarAlignment::progressive, last, 0, 1,
                                                               strip, inset, content),
                     595);
}

TEST(ButtonBarArithmeticTest, ScrollDecision) {
    const Rect visible{100, 0, 50, 44};
    // At offset 50 the strip shows 50 to 370, and the cell at 100 to 150 lies wholly inside.
    EXPECT_FALSE(ButtonBarArithmetic::shouldScroll(PagerScroll::no, visible, 50, 320, 0));
    // From offset 120 the cell's first 20 points are cut off. Being partly visible is not enough,
    // so the strip scrolls even with PagerScroll::no.
    EXPECT_TRUE(ButtonBarArithmetic::shouldScroll(PagerScroll::no, visible, 120, 320, 0));
    // The cell begins exactly where the visible part ends, at 50 + 320 = 370, so none of it shows.
    EXPECT_TRUE(ButtonBarArithmetic::shouldScroll(PagerScroll::no, {370, 0, 50, 44}, 50, 320, 0));
    // The same cell that needed no scrolling above: here the setting alone decides.
    EXPECT_TRUE(ButtonBarArithmetic::shouldScroll(PagerScroll::yes, visible, 50, 320, 0));
    EXPECT_TRUE(ButtonBarArithmetic::shouldScroll(PagerScroll::scrollOnlyIfOutOfScreen, visible, 50, 320, 0));
}

TEST(ButtonBarArithmeticTest, SelectedBarGeometry) {
    EXPECT_DOUBLE_EQ(ButtonBarArithmetic::selectedBarY(SelectedBarVerticalAlignment::bottom, 44, 5), 39);
    // The bar's own height is taken off before halving: (44 - 5) / 2 = 19.5.
    EXPECT_DOUBLE_EQ(ButtonBarArithmetic::selectedBarY(SelectedBarVerticalAlignment::middle, 44, 5), 19.5);
    EXPECT_DOUBLE_EQ(ButtonBarArithmetic::selectedBarY(SelectedBarVerticalAlignment::top, 44, 5), 0);
    // A quarter of the way from the first cell to the second: x is 0.25 x 100 = 25 and the width
    // 100 - 0.25 x 40 = 90. The y of 40 and height of 4 come from the bar's own frame, not from
    // the cells.
    EXPECT_EQ(
        ButtonBarArithmetic::interpolatedBarFrame({0, 40, 0, 4}, {0, 0, 100, 44}, {100, 0, 60, 44}, 0.25),
        (Rect{25, 40, 90, 4}));
}

}  // namespace
}  // namespace tarvo
