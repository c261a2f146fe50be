/*
 * Checks the sums behind a swipe: which page an offset belongs to, how much of the swipe is done
 * and which two tabs it lies between. Some tests call a single function with fixed numbers. The
 * replay helper instead chains the functions, carrying the last offset and the current page from
 * step to step, because direction and report depend on what came before.
 */
#include "tarvo/pager/PagingArithmetic.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace tarvo {
namespace {

constexpr double kWidth = 320;

TEST(PagingArithmeticTest, HalfWayOffsetGoesToTheHigherPage) {
    // The results fit floor((offset + 160) / 320): 159 gives 319 / 320 and so page 0, while 160
    // gives exactly 1.
    EXPECT_EQ(PagingArithmetic::virtualPage(159, kWidth, 0), 0);
    EXPECT_EQ(PagingArithmetic::virtualPage(160, kWidth, 0), 1);
    EXPECT_EQ(PagingArithmetic::virtualPage(480, kWidth, 0), 2);
    // Pulled past either end the virtual page leaves the list; the page does not.
    EXPECT_EQ(PagingArithmetic::virtualPage(-200, kWidth, 0), -1);
    EXPECT_EQ(PagingArithmetic::virtualPage(800, kWidth, 0), 3);
    // With three pages the result is held within 0 to 2, so -1 becomes 0 and 3 becomes 2.
    EXPECT_EQ(PagingArithmetic::page(-1, 3), 0);
    EXPECT_EQ(PagingArithmetic::page(3, 3), 2);
    EXPECT_EQ(PagingArithmetic::page(1, 3), 1);
}

TEST(PagingArithmeticTest, ScrollPercentageByDirection) {
    // Leftwards, the share is counted from the page boundary below: 400 is 80 past 320, and 80 /
    // 320 is 0.25.
    EXPECT_DOUBLE_EQ(PagingArithmetic::scrollPercentage(400, kWidth, SwipeDirection::left), 0.25);
    // On a boundary nothing is left over, yet this must read as a finished swipe, 1.0, and not as
    // one that has not begun.
    EXPECT_DOUBLE_EQ(PagingArithmetic::scrollPercentage(640, kWidth, SwipeDirection::left), 1.0);
    EXPECT_DOUBLE_EQ(PagingArithmetic::scrollPercentage(640, kWidth, SwipeDirection::none), 1.0);
    // Rightwards, the share is counted back from the boundary above: 240 is 80 short of 320, and
    // -40 is 40 short of 0.
    EXPECT_DOUBLE_EQ(PagingArithmetic::scrollPercentage(240, kWidth, SwipeDirection::right), 0.25);
    EXPECT_DOUBLE_EQ(PagingArithmetic::scrollPercentage(-40, kWidth, SwipeDirection::right), 0.125);
}

TEST(PagingArithmeticTest, UnusablePageWidthKeepsTheCurrentPage) {
    const double widths[] = {0, -320, std::numeric_limits<double>::infinity(), std::nan("")};
    for (double width : widths) {
        SCOPED_TRACE(width);
        // The third argument is the page to fall back on when the offset cannot be divided by the
        // width.
        EXPECT_EQ(PagingArithmetic::virtualPage(100, width, 2), 2);
        EXPECT_EQ(PagingArithmetic::scrollPercentage(100, width, SwipeDirection::left), 0);
        EXPECT_EQ(PagingArithmetic::scrollPercentage(100, width, SwipeDirection::right), 0);
    }
    // A wild offset with a real width stays a bounded int.
    EXPECT_GT(PagingArithmetic::virtualPage(1e300, kWidth, 0), 1000);
    // Converting a double outside int's range is undefined in C++, so the value must be limited
    // before the conversion. The exact limit is left open here.
    EXPECT_LT(PagingArithmetic::virtualPage(-1e300, kWidth, 0), -1000);
}

// Replays scroll steps as the pager does: direction from the previous offset, virtual page, new current
// index, then the report.
struct Step {
    double offset;
    IndicatorProgress expected;
    int currentIndex;
};

void replay(double start, const std::vector<Step>& steps, bool elastic, int count = 3) {
    double last = start;
    // The start offset also decides the starting page: 640 begins on page 2 of three.
    int current = PagingArithmetic::page(PagingArithmetic::virtualPage(start, kWidth, 0), count);
    for (const auto& step : steps) {
        SCOPED_TRACE(step.offset);
        const auto direction = PagingArithmetic::swipeDirection(step.offset, last);
        const int virtualPage = PagingArithmetic::virtualPage(step.offset, kWidth, current);
        // The page changes before the report is made. At offset 200 the current page is already 1,
        // while the report still runs from 0 to 1 at 0.625.
        current = PagingArithmetic::page(virtualPage, count);
        const double percentage = PagingArithmetic::scrollPercentage(step.offset, kWidth, direction);
        const auto report = PagingArithmetic::progressiveIndicatorData(virtualPage, current, count, direction,
                                                                       percentage, elastic);
        EXPECT_EQ(current, step.currentIndex);
        EXPECT_EQ(report.fromIndex, step.expected.fromIndex);
        EXPECT_EQ(report.toIndex, step.expected.toIndex);
        EXPECT_DOUBLE_EQ(report.progress, step.expected.progress);
        // Has to come last, as the next step's direction is found by comparing with this offset.
        last = step.offset;
    }
}

TEST(PagingArithmeticTest, LeftSwipeThenBack) {
    replay(0,
           {{80, {0, 1, 0.25}, 0},
            {200, {0, 1, 0.625}, 1},
            {320, {0, 1, 1.0}, 1},
            {240, {1, 0, 0.25}, 1},
            {120, {1, 0, 0.625}, 0},
            {0, {1, 0, 1.0}, 0}},
           true);
}

TEST(PagingArithmeticTest, PullingPastTheEnds) {
    // The elastic flag changes only the progress: 40 / 320 = 0.125 with it, 0 without. The index
    // outside the list, -1 or 3, is reported either way.
    replay(0, {{-40, {0, -1, 0.125}, 0}}, true);
    replay(0, {{-40, {0, -1, 0.0}, 0}}, false);
    replay(640, {{680, {2, 3, 0.125}, 2}}, true);
    replay(640, {{680, {2, 3, 0.0}, 2}}, false);
    // Further than half a page past the end the virtual page itself leaves the list.
    replay(640, {{900, {2, 3, 0.8125}, 2}}, true);
    replay(0, {{-200, {0, -1, 0.625}, 0}}, true);
}

TEST(PagingArithmeticTest, ThresholdsDifferBySide) {
    // Exactly half a page: past the middle when moving left, not yet when moving right.
    EXPECT_EQ(PagingArithmetic::progressiveIndicatorData(1, 1, 3, SwipeDirection::left, 0.5, true),
              (IndicatorProgress{0, 1, 0.5}));
    EXPECT_EQ(PagingArithmetic::progressiveIndicatorData(1, 1, 3, SwipeDirection::right, 0.5, true),
              (IndicatorProgress{1, 0, 0.5}));
    // Without a direction there is no neighbour to name, so both indices are the current page and
    // the percentage passes through.
    EXPECT_EQ(PagingArithmetic::progressiveIndicatorData(1, 1, 3, SwipeDirection::none, 0.5, true),
              (IndicatorProgress{1, 1, 0.5}));
}

TEST(PagingArithmeticTest, CanMoveToHasNoLowerBound) {
    // A move is refused to the current page and to an index that reaches the count. A negative
    // index passes, so a true result does not prove that the index is in the list.
    EXPECT_FALSE(PagingArithmetic::canMoveTo(1, 1, 3));
    EXPECT_FALSE(PagingArithmetic::canMoveTo(3, 0, 3));
    EXPECT_TRUE(PagingArithmetic::canMoveTo(2, 0, 3));
    EXPECT_TRUE(PagingArithmetic::canMoveTo(-1, 0, 3));
}

}  // namespace
}  // namespace tarvo
