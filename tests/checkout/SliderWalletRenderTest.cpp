// The carousel as drawn: two saved cards and the new-card page on a phone of the middle and of the small
// face group, and the security-code hint open over a saved card's face in the checkout.

#include <gtest/gtest.h>

#include "tarvo/checkout/CardsController.h"
#include "tarvo/checkout/SliderWallet.h"
#include "tarvo/platform/ui/Device.h"
#include "tarvo/platform/ui/Make.h"
#include "tarvo/widgets/BubbleTip.h"
#include "tests/checkout/support/CheckoutHarness.h"
#include "tests/support/ui/RenderToPng.h"
#include "tests/support/ui/UiTestScope.h"

namespace tarvo {
namespace {

ModelCardResult savedCard(const std::string& bin, const std::string& lastPan) {
    ModelCardResult card;
    card.bin = bin;
    card.lastPan = lastPan;
    card.token = "tok_" + lastPan;
    return card;
}

// The whole strip: the scroll view widened to its content once the pages are built.
std::shared_ptr<ui::Image> renderStrip(const std::string& machine, double width, double height) {
    ui::Device::current().setMachineIdentifier(machine);
    auto scroll = ui::make<ui::ScrollView>(ui::Rect{0, 0, width, height});
    auto wallet = ui::make<SliderWallet>();
    wallet->scrollViewCards = scroll;
    wallet->cardsBrands = {"VISA", "MSCD", "AMEX", "DINC"};
    wallet->cards = {savedCard("411111", "1111"), savedCard("555555", "4444")};
    wallet->createViewCarrousel();
    scroll->setFrame({0, 0, scroll->contentSize().width, height});
    scroll->layoutIfNeeded();
    auto image = testing::renderView(*scroll);
    ui::Device::current().reset();
    return image;
}

TEST(SliderWalletRender, TwoSavedCardsAndTheNewCardPageOnAMiddlePhone) {
    testing::UiTestScope scope;
    auto image = renderStrip("iPhone10,1", 375, 190);
    EXPECT_TRUE(
        testing::matchesReferenceImage(*image, TARVO_CHECKOUT_REFERENCE_DIR "/carousel-middle-phone.png"));
}

TEST(SliderWalletRender, TwoSavedCardsAndTheNewCardPageOnASmallPhone) {
    testing::UiTestScope scope;
    auto image = renderStrip("iPhone8,4", 320, 160);
    EXPECT_TRUE(
        testing::matchesReferenceImage(*image, TARVO_CHECKOUT_REFERENCE_DIR "/carousel-small-phone.png"));
}

TEST(SliderWalletRender, TheHintBubbleOverASavedCardsFace) {
    testing::CheckoutHarness harness;
    enginesim::OrderSettings settings;
    settings.userCode = "wallet-render-hint";
    settings.enablePlanQuota = false;
    harness.engines().setOrderSettings(settings);
    if (harness.engines().savedCards("wallet-render-hint").empty()) {
        harness.engines().addSavedCard("wallet-render-hint", "4111111111111111");
        harness.engines().addSavedCard("wallet-render-hint", "5555555555554444");
    }
    ASSERT_TRUE(harness.showCheckout());
    auto tab = harness.cardsController();
    ASSERT_TRUE(tab);
    ASSERT_TRUE(harness.pumpUntil([&] { return !tab->uiViewLoadingCardList->superview(); }));
    auto wallet = tab->sliderWallet();
    std::shared_ptr<ui::Button> help;
    for (const auto& subview : wallet->viewCard->subviews()) {
        auto button = std::dynamic_pointer_cast<ui::Button>(subview);
        if (button && button->tag() == 0) help = button;
    }
    ASSERT_TRUE(help);
    help->sendActions(ui::ControlEvent::touchUpInside);
    harness.advance(1);
    ASSERT_TRUE(wallet->toolTip()->isVisible());
    // The face alone (the bubble lies inside it), so the form around it does not matter here.
    auto face = wallet->viewCard;
    face->layoutIfNeeded();
    auto image = testing::renderView(*face);
    EXPECT_TRUE(
        testing::matchesReferenceImage(*image, TARVO_CHECKOUT_REFERENCE_DIR "/carousel-hint-bubble.png"));
}

}  // namespace
}  // namespace tarvo
