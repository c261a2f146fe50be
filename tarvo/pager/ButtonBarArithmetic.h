#pragma once

#include <optional>
#include <vector>

#include "tarvo/pager/ButtonBarAlignment.h"
#include "tarvo/platform/ui/Geometry.h"

namespace tarvo {

// The tab strip's width and placement arithmetic, free of any view.
struct ButtonBarArithmetic {
    struct StretchStep {
        double suggestedWidth;
        int largeCells;
    };
    // One round of the stretch: the next suggestion and how many cells are now wider than the current
    // one, or none when `suggestedWidth` is final (no new large cell, or every cell large).
    static std::optional<StretchStep> nextStretchStep(const std::vector<double>& minimumWidths,
                                                      double suggestedWidth, int previousNumberOfLargeCells,
                                                      double availableWidth, double lineSpacing);

    // The common width of the tabs narrower than their fair share of `availableWidth`. Cells wider than
    // `suggestedWidth` keep their own width; the rest share what is left. Returns `suggestedWidth` when
    // no new large cell turns up, or when every cell is large (nothing left to share).
    static double stretchedCellWidth(const std::vector<double>& minimumWidths, double suggestedWidth,
                                     int previousNumberOfLargeCells, double availableWidth,
                                     double lineSpacing);

    // Where the strip's content starts when the tab at `cellFrame` is placed by `alignment`, clamped
    // to 0 ... contentWidth - stripWidth.
    static double contentOffsetForCell(SelectedBarAlignment alignment, const ui::Rect& cellFrame, int index,
                                       int itemCount, double stripWidth, const ui::EdgeInsets& sectionInset,
                                       double contentWidth);

    // Whether a discrete selection change scrolls the strip to the tab at `toFrame`.
    static bool shouldScroll(PagerScroll pagerScroll, const ui::Rect& toFrame, double contentOffsetX,
                             double stripWidth, double contentInsetLeft);

    static double selectedBarY(SelectedBarVerticalAlignment alignment, double stripHeight, double barHeight);

    // The bar between two tabs: x and width interpolated by `progress`, y and height kept from `bar`.
    static ui::Rect interpolatedBarFrame(const ui::Rect& bar, const ui::Rect& from, const ui::Rect& to,
                                         double progress);
};

}  // namespace tarvo
