#include <gtest/gtest.h>

#include "tarvo/pager/ButtonBarTabPagerViewController.h"
#include "tarvo/platform/ui/Label.h"
#include "tarvo/platform/ui/Window.h"
#include "tests/pager/PagerTestSupport.h"
#include "tests/support/ui/Interaction.h"
#include "tests/support/ui/RenderToPng.h"
#include "tests/support/ui/UiTestScope.h"

namespace tarvo::testing {
namespace {

ui::Color rgb(unsigned value) {
    return {((value >> 16) & 0xff) / 255.0, ((value >> 8) & 0xff) / 255.0, (value & 0xff) / 255.0, 1};
}

// A page filled with a colour and a centred caption.
class ColourPage : public Page {
  public:
    ColourPage(std::string title, ui::Color colour) : Page(std::move(title)), colour_(colour) {}
    void viewDidLoad() override {
        view()->setBackgroundColor(colour_);
        auto caption = ui::Label::create(view()->bounds());
        caption->setAutoresizingMask(ui::AutoresizingMask::flexibleWidth |
                                     ui::AutoresizingMask::flexibleHeight);
        caption->setTextAlignment(ui::TextAlignment::center);
        caption->setFont(ui::Font::boldSystemFont(22));
        caption->setTextColor(ui::Color::white(0.2));
        caption->setText("Página " + title);
        view()->addSubview(caption);
    }

  private:
    ui::Color colour_;
};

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
