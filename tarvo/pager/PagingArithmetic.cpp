/*
 * Works out, from scroll offsets and a page width, the swipe direction, the progress, the nearest
 * page and what a progressive indicator should show. The functions keep no state: the progress and
 * virtual page computed by two of them are passed as arguments to `progressiveIndicatorData`.
 */
#include "tarvo/pager/PagingArithmetic.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace tarvo {

bool PagingArithmetic::isUsablePageWidth(double pageWidth) {
    return std::isfinite(pageWidth) && pageWidth > 0;
}

SwipeDirection PagingArithmetic::swipeDirection(double offset, double lastOffset) {
    // A growing offset means the content moves left.
    if (offset > lastOffset) return SwipeDirection::left;
    if (lastOffset > offset) return SwipeDirection::right;
    return SwipeDirection::none;
}

double PagingArithmetic::scrollPercentage(double offset, double pageWidth, SwipeDirection direction) {
    if (!isUsablePageWidth(pageWidth)) return 0;
    if (direction != SwipeDirection::right) {
        const double rest = std::fmod(offset, pageWidth);
        return rest == 0 ? 1.0 : rest / pageWidth;
    }
    const double start = offset >= 0 ? offset : pageWidth + offset;
    // Counts down from the right: with width 100, offset 130 gives 0.7, and -20 starts from 80 and
    // gives 0.2.
    return 1 - std::fmod(start, pageWidth) / pageWidth;
}

int PagingArithmetic::virtualPage(double offset, double pageWidth, int currentIndex) {
    if (!isUsablePageWidth(pageWidth)) return currentIndex;
    // The extra 1.5 pages round to nearest and keep slight pulls positive, where truncation acts
    // as floor. With width 100, offset 130 gives 2.8, so page 1; 150 gives 3, so page 2; -60 gives
    // 0.9, so page -1.
    const double pages = (offset + 1.5 * pageWidth) / pageWidth;
    if (std::isnan(pages)) return currentIndex;
    // Truncation toward zero, kept inside int so a wild offset cannot overflow the conversion.
    constexpr double limit = std::numeric_limits<int>::max() / 2;
    return static_cast<int>(std::clamp(pages, -limit, limit)) - 1;
}

int PagingArithmetic::page(int virtualPage, int count) {
    if (virtualPage < 0) return 0;
    // With a count of 0 this yields -1.
    if (virtualPage > count - 1) return count - 1;
    return virtualPage;
}

IndicatorProgress PagingArithmetic::progressiveIndicatorData(int virtualPage, int currentIndex, int count,
                                                             SwipeDirection direction,
                                                             double scrollPercentage,
                                                             bool elasticIndicatorLimit) {
    int from = currentIndex;
    int to = currentIndex;
    if (direction == SwipeDirection::left) {
        if (virtualPage > count - 1) {
            from = count - 1;
            to = count;
        } else if (scrollPercentage >= 0.5) {
            // Past half-way the current index is expected to be the page being entered already, so
            // the page left is the one before: at offset 160 of width 100, current 2 gives 1 to 2.
            from = std::max(currentIndex - 1, 0);
        } else {
            to = currentIndex + 1;
        }
    } else if (direction == SwipeDirection::right) {
        if (virtualPage < 0) {
            from = 0;
            to = -1;
        } else if (scrollPercentage > 0.5) {
            from = std::min(currentIndex + 1, count - 1);
        } else {
            to = currentIndex - 1;
        }
    }
    double progress = scrollPercentage;
    if (!elasticIndicatorLimit && (to < 0 || to >= count)) progress = 0;
    return {from, to, progress};
}

}  // namespace tarvo
