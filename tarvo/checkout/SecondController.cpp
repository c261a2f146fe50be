#include "tarvo/checkout/SecondController.h"

namespace tarvo {

IndicatorInfo SecondController::indicatorInfo(TabPagerViewController& /*pager*/) {
    // Present and empty: the strip still gets a tab cell for it.
    return IndicatorInfo(std::optional<std::string>(""), nullptr, nullptr);
}

}  // namespace tarvo
