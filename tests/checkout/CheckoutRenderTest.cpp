/*
 * Compares pictures of the checkout screen with stored reference images. The fixture shapes a
 * simulated order, shows the checkout and waits for its two served images, so each test starts
 * from the same loaded screen. A test then opens or places what it needs, lets harness time pass
 * where the screen has changed, and renders either the key window or the card tab's view alone.
 */
#include <gtest/gtest.h>

#include "tarvo/checkout/CardsController.h"
#include "tarvo/checkout/CheckoutTags.h"
#include "tarvo/checkout/PayController.h"
#include "tarvo/platform/ui/Application.h"
#include "tarvo/platform/ui/Window.h"
#include "tests/checkout/support/CheckoutHarness.h"
#include "tests/support/ui/RenderToPng.h"

namespace tarvo {
namespace {

using testing::CheckoutHarness;

std::string reference(const std::string& name) {
    return std::string(TARVO_CHECKOUT_REFERENCE_DIR) + "/" + name;
}

// A realistic order: the simulator's design colours, a header logo and a powered-by image it serves, the
// wallet off so the tab opens on the new-card road.
void shapeRealisticOrder(CheckoutHarness& harness) {
    harness.engines().setStaticFile("/static/logo.png", testing::drawnLogoPng(140, 56));
    harness.engines().setStaticFile("/static/powered.png", testing::drawnLogoPng(300, 80));
    // This is a local copy: fields not set here keep the simulator's values, and nothing changes
    // until the copy is handed back below.
    auto settings = harness.engines().orderSettings();
    settings.enableWallet = false;
    settings.layoutAttributes = {
        {{"customContentRightTop", testing::simulatorUrl("/static/logo.png")},
         {"customContentMiddleBottom", testing::simulatorUrl("/static/powered.png")}}};
    harness.engines().setOrderSettings(settings);
}

class CheckoutRender : public ::testing::Test {
  protected:
    void SetUp() override {
        // Must come before the checkout is shown, so that it opens with this order's settings.
        shapeRealisticOrder(harness);
        ASSERT_TRUE(harness.showCheckout());
        pay = harness.payController();
        tab = harness.cardsController();
        // A fatal failure in SetUp skips the test body, so the tests can use tab without checking
        // it.
        ASSERT_NE(tab, nullptr);
        // Both images arrive after the checkout is shown; a picture taken earlier could lack
        // either one.
        ASSERT_TRUE(harness.pumpUntil(
            [&] { return pay->tabBarLogo()->image() != nullptr && tab->logoPoweredBy->image() != nullptr; }));
        harness.advance(1);
    }
    std::shared_ptr<ui::Image> render() {
        auto window = ui::Application::shared().keyWindow();
        // Applies pending layout first, so frames changed by a test are in the picture.
        window->layoutIfNeeded();
        return testing::renderView(*window, 2);
    }

    CheckoutHarness harness;
    std::shared_ptr<PayController> pay;
    std::shared_ptr<CardsController> tab;
};

TEST_F(CheckoutRender, StyledCheckout) {
    EXPECT_TRUE(testing::matchesReferenceImage(*render(), reference("checkout_styled.png"), 8, 400));
}

TEST_F(CheckoutRender, PurchaseDetailOpen) {
    pay->btnShowHistory();
    harness.advance(0.5);
    EXPECT_TRUE(testing::matchesReferenceImage(*render(), reference("checkout_purchase_detail.png"), 8, 400));
}

TEST_F(CheckoutRender, ResultSheetWhereThePaymentFlowShowsIt) {
    tab->createViewThanks(true, "Su pago fue procesado con éxito. Número de pedido 000457.");
    // Where the payment flow slides it: under the header, opaque, tagged.
    auto sheet = tab->uiViewThanks;
    sheet->setTag(kResultSheetTag);
    // The frame moves at once to x 0, y 64, keeping its size.
    ui::View::performWithoutAnimation([&] {
        sheet->setFrame({0, 64, sheet->frame().size.width, sheet->frame().size.height});
        sheet->setBackgroundColor(ui::Color::whiteColor());
    });
    harness.advance(0.5);
    EXPECT_TRUE(testing::matchesReferenceImage(*render(), reference("checkout_result_sheet.png"), 8, 400));
}

TEST_F(CheckoutRender, CardTabAfterStartOnTheNewCardRoad) {
    // Bypasses render() to leave out whatever the window draws around the tab, so it does its own
    // layout pass.
    auto view = tab->view();
    view->layoutIfNeeded();
    EXPECT_TRUE(testing::matchesReferenceImage(*testing::renderView(*view, 2),
                                               reference("card_tab_new_card.png"), 8, 400));
}

}  // namespace
}  // namespace tarvo
