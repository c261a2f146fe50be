#pragma once

#include <memory>
#include <vector>

namespace tarvo {

namespace ui {
class ViewController;
}
class TabPagerViewController;

// Supplies the pager's child pages; every one must adopt IndicatorInfoProvider.
class TabPagerDataSource {
  public:
    virtual ~TabPagerDataSource() = default;
    virtual std::vector<std::shared_ptr<ui::ViewController>> viewControllers(
        TabPagerViewController& pager) = 0;
};

}  // namespace tarvo
