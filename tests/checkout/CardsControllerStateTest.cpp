/*
 * Checks that repeated calls give the same carousel, and that its weak link back to the tab lets
 * the tab die while a test still holds the carousel.
 */
#include <gtest/gtest.h>

#include "tarvo/checkout/CardsController.h"
#include "tarvo/platform/ui/Make.h"

namespace tarvo {
namespace {

TEST(CardsControllerState, CarouselIsMadeOnceAndDoesNotKeepTheTabAlive) {
    auto tab = ui::make<CardsController>();
    auto first = tab->sliderWallet();
    EXPECT_EQ(first, tab->sliderWallet());
    EXPECT_EQ(first->delegate.lock().get(), static_cast<SliderWalletDelegate*>(tab.get()));
    std::weak_ptr<CardsController> weakTab = tab;
    tab.reset();
    EXPECT_TRUE(weakTab.expired());
}

}  // namespace
}  // namespace tarvo
