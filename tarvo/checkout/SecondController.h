#pragma once

#include "tarvo/pager/IndicatorInfoProvider.h"
#include "tarvo/platform/ui/ViewController.h"

namespace tarvo {

// The checkout's second tab: an empty page with an empty title.
class SecondController : public ui::ViewController, public IndicatorInfoProvider {
  public:
    SecondController() = default;
    IndicatorInfo indicatorInfo(TabPagerViewController& pager) override;
};

}  // namespace tarvo
