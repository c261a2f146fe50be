#include <gtest/gtest.h>

#include "tarvo/pager/ButtonBarTabPagerViewController.h"
#include "tarvo/platform/ui/Window.h"
#include "tests/pager/PagerTestSupport.h"
#include "tests/support/ui/Interaction.h"
#include "tests/support/ui/RenderToPng.h"
#include "tests/support/ui/UiTestScope.h"

namespace tarvo::testing {
namespace {

// Three tabs with the pages dragged 40% of the way from the first to the second: the bar sits between
// the first two tabs and both pages show.
TEST(PagerRenderTest, ThreeTabsMidSwipe) {
    UiTestScope scope;
    auto pager = ui::make<TabsPager>();
    pager->pages = {ui::make<ColourPage>("Tarjetas", rgb(0xD6EAF8)),
                    ui::make<ColourPage>("Otra", rgb(0xD5F5E3)), ui::make<ColourPage>("Más", rgb(0xFDEBD0))};
    auto& style = pager->settings().style;
    style.buttonBarBackgroundColor = ui::Color::whiteColor();
    style.buttonBarItemBackgroundColor = ui::Color::whiteColor();
    style.buttonBarItemTitleColor = rgb(0x1B2631);
    style.buttonBarItemFont = ui::Font::boldSystemFont(16);
    style.buttonBarMinimumLineSpacing = 1;
    style.selectedBarBackgroundColor = rgb(0x07478E);
    style.selectedBarHeight = 4;
    auto window = presentInWindow(pager, ui::Size{320, 240});

    auto& container = *pager->containerView();
    container.beginDrag();
    container.dragTo({128, 0});
    window->layoutIfNeeded();
    const ui::Rect bar = pager->buttonBarView()->selectedBar()->frame();
    EXPECT_NEAR(bar.origin.x, 0.4 * (320 - 2) / 3 + 0.4, 1e-9);

    const auto image = renderView(*pager->view(), 2);
    ASSERT_TRUE(image);
    EXPECT_TRUE(matchesReferenceImage(*image, TARVO_PAGER_REFERENCE_DIR "/three-tabs-mid-swipe.png",
                                      /*tolerance*/ 12, /*allowedPixels*/ 200));
}

}  // namespace
}  // namespace tarvo::testing
