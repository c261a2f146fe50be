/*
 * Computes tab widths, the strip's scroll offset and the selected bar's frame from plain numbers
 * and rectangles, holding no state between calls. The width stretch repeats one round until no
 * further tab is wider than the shared width; the other functions each answer from their arguments
 * alone.
 */
#include "tarvo/pager/ButtonBarArithmetic.h"

#include <algorithm>

namespace tarvo {

std::optional<ButtonBarArithmetic::StretchStep> ButtonBarArithmetic::nextStretchStep(
    const std::vector<double>& minimumWidths, double suggestedWidth, int previousNumberOfLargeCells,
    double availableWidth, double lineSpacing) {
    const int n = static_cast<int>(minimumWidths.size());
    int large = 0;
    double largeSum = 0;
    for (double width : minimumWidths) {
        if (width > suggestedWidth) {
            ++large;
            largeSum += width;
        }
    }
    // The second test also keeps the divisor below from reaching zero, and it ends the search for
    // an empty list.
    if (large <= previousNumberOfLargeCells || n - large <= 0) return std::nullopt;
    return StretchStep{(availableWidth - largeSum - (n - 1) * lineSpacing) / (n - large), large};
}

// For minimum widths 60, 110 and 220 in 440 with spacing 10, the even share is (440 - 20) / 3 =
// 140. Round one finds 220 large and suggests (440 - 220 - 20) / 2 = 100; round two finds 110
// large as well and suggests 440 - 330 - 20 = 90. Round three finds no new large cell, so 90 is
// returned, and 90 + 110 + 220 + 20 fills the 440.
double ButtonBarArithmetic::stretchedCellWidth(const std::vector<double>& minimumWidths,
                                               double suggestedWidth, int previousNumberOfLargeCells,
                                               double availableWidth, double lineSpacing) {
    // Every round only adds large cells, so this ends within n rounds.
    while (auto step = nextStretchStep(minimumWidths, suggestedWidth, previousNumberOfLargeCells,
                                       availableWidth, lineSpacing)) {
        suggestedWidth = step->suggestedWidth;
        previousNumberOfLargeCells = step->largeCells;
    }
    return suggestedWidth;
}

double ButtonBarArithmetic::contentOffsetForCell(SelectedBarAlignment alignment, const ui::Rect& cellFrame,
                                                 int index, int itemCount, double stripWidth,
                                                 const ui::EdgeInsets& sectionInset, double contentWidth) {
    double alignmentOffset = 0;
    switch (alignment) {
        case SelectedBarAlignment::left:
            alignmentOffset = sectionInset.left;
            break;
        case SelectedBarAlignment::center:
            alignmentOffset = (stripWidth - cellFrame.size.width) * 0.5;
            break;
        case SelectedBarAlignment::right:
            alignmentOffset = stripWidth - sectionInset.right - cellFrame.size.width;
            break;
        case SelectedBarAlignment::progressive: {
            const double half = cellFrame.size.width * 0.5;
            const double leftEdge = sectionInset.left + half;
            const double rightEdge = stripWidth - sectionInset.right - half;
            // A whole-number quotient on purpose: every tab but the last aligns left, the last right.
            // A single tab has no span to divide and aligns left.
            const int step = itemCount > 1 ? index / (itemCount - 1) : 0;
            // With step 0 this reduces to the left case's offset and with step 1 to the right
            // case's, because the half width cancels out.
            alignmentOffset = leftEdge + (rightEdge - leftEdge) * step - half;
            break;
        }
    }
    // Centering a tab at x 200, 80 wide, in a strip of 300 gives 200 - 110 = 90; with content 360
    // wide the upper limit then lowers it to 60.
    double offset = cellFrame.origin.x - alignmentOffset;
    // The negated comparison also turns a NaN offset into 0, which a plain "less than 0" test
    // would let through.
    if (!(offset >= 0)) offset = 0;
    return std::min(offset, contentWidth - stripWidth);
}

bool ButtonBarArithmetic::shouldScroll(PagerScroll pagerScroll, const ui::Rect& toFrame,
                                       double contentOffsetX, double stripWidth, double contentInsetLeft) {
    if (pagerScroll != PagerScroll::no) return true;
    return toFrame.origin.x < contentOffsetX ||
           toFrame.origin.x >= contentOffsetX + stripWidth - contentInsetLeft;
}

double ButtonBarArithmetic::selectedBarY(SelectedBarVerticalAlignment alignment, double stripHeight,
                                         double barHeight) {
    switch (alignment) {
        case SelectedBarVerticalAlignment::top:
            return 0;
        case SelectedBarVerticalAlignment::middle:
            return (stripHeight - barHeight) * 0.5;
        case SelectedBarVerticalAlignment::bottom:
            return stripHeight - barHeight;
    }
    // Reached only by a value that is none of the enumerators, which is then treated as bottom.
    return stripHeight - barHeight;
}

ui::Rect ButtonBarArithmetic::interpolatedBarFrame(const ui::Rect& bar, const ui::Rect& from,
                                                   const ui::Rect& to, double progress) {
    // Halfway from a tab at x 0, 80 wide, to one at x 80, 120 wide, the bar is at x 40 and 100
    // wide.
    const double x = from.origin.x + (to.origin.x - from.origin.x) * progress;
    const double width = from.size.width + (to.size.width - from.size.width) * progress;
    return {x, bar.origin.y, width, bar.size.height};
}

}  // namespace tarvo
