#pragma once

#include "tarvo/pager/IndicatorInfo.h"

namespace tarvo {

class TabPagerViewController;

// Adopted by every child page: what its tab shows.
class IndicatorInfoProvider {
  public:
    virtual ~IndicatorInfoProvider() = default;
    virtual IndicatorInfo indicatorInfo(TabPagerViewController& pager) = 0;
};

}  // namespace tarvo
