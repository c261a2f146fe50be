#pragma once

#include "tarvo/pager/TabPagerDelegate.h"

namespace tarvo {

// A pager that is its own progressive delegate is told, on every scroll step, between which two pages
// the swipe is and how far it got.
class TabPagerIsProgressiveDelegate : public TabPagerDelegate {
  public:
    using TabPagerDelegate::updateIndicator;
    virtual void updateIndicator(TabPagerViewController& pager, int fromIndex, int toIndex,
                                 double progressPercentage, bool indexWasChanged) = 0;
};

}  // namespace tarvo
