#pragma once

#include "tarvo/pager/SwipeDirection.h"

namespace tarvo {

// What the progressive indicator is told after a scroll step: the tab it leaves, the tab it heads for
// (which may be -1 or the page count when the pages are pulled past either end) and how far it got.
struct IndicatorProgress {
    int fromIndex = 0;
    int toIndex = 0;
    double progress = 0;
    friend bool operator==(const IndicatorProgress&, const IndicatorProgress&) = default;
};

// The pager's offset-to-page arithmetic, free of any view so it can be checked number by number.
// Offsets and widths are in points; the page of index i covers [i * w, (i + 1) * w).
struct PagingArithmetic {
    // A page width the arithmetic can divide by. A container that has not been laid out yet (or has
    // collapsed) has none, and the pager then keeps its current page.
    static bool isUsablePageWidth(double pageWidth);

    static SwipeDirection swipeDirection(double offset, double lastOffset);

    // Progress of the current swipe within one page, 0...1. An offset exactly on a page boundary counts
    // as a finished swipe (1) when moving left or standing still. 0 without a usable page width.
    static double scrollPercentage(double offset, double pageWidth, SwipeDirection direction);

    // The nearest page, a half-way offset going to the higher page; may lie outside the list when the
    // pages are pulled past either end. `currentIndex` without a usable page width.
    static int virtualPage(double offset, double pageWidth, int currentIndex);

    // A virtual page clamped into 0 ..< count.
    static int page(int virtualPage, int count);

    static IndicatorProgress progressiveIndicatorData(int virtualPage, int currentIndex, int count,
                                                      SwipeDirection direction, double scrollPercentage,
                                                      bool elasticIndicatorLimit);

    // No lower bound test: callers rely on negative indices being answered true.
    static bool canMoveTo(int index, int currentIndex, int count) {
        return currentIndex != index && count > index;
    }
};

}  // namespace tarvo
