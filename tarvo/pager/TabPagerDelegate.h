#pragma once

namespace tarvo {

class TabPagerViewController;

// Told after every content update which page the pager left and which it shows.
class TabPagerDelegate {
  public:
    virtual ~TabPagerDelegate() = default;
    virtual void updateIndicator(TabPagerViewController& pager, int fromIndex, int toIndex) = 0;
};

}  // namespace tarvo
