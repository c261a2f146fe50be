/*
 * Checks where the cards tab puts its overlays and result sheet, how they look and how they leave
 * the screen. Four tests take a tab from testing::makeCardsTab inside a Scope, which sets a 375 by
 * 667 point phone and a manual clock; the last drives a complete checkout through CheckoutHarness.
 * A create call stores its views in public fields of the controller and a later call can replace
 * them, so the tests keep their own references to earlier views. The payment layer and the result
 * sheet join the window on creation, while the add, delete and plan overlays are left without a
 * superview.
 */
#include <gtest/gtest.h>

#include "tarvo/checkout/CardsController.h"
#include "tarvo/checkout/CheckoutTags.h"
#include "tarvo/checkout/PayController.h"
#include "tarvo/platform/foundation/Log.h"
#include "tarvo/platform/ui/Animation.h"
#include "tarvo/platform/ui/Application.h"
#include "tarvo/platform/ui/Device.h"
#include "tarvo/platform/ui/ImageView.h"
#include "tarvo/platform/ui/Label.h"
#include "tarvo/platform/ui/Screen.h"
#include "tarvo/util/ColorHex.h"
#include "tests/checkout/support/CheckoutHarness.h"
#include "tests/support/ui/Interaction.h"
#include "tests/support/ui/UiTestScope.h"

namespace tarvo {
namespace {

using testing::CheckoutHarness;

// The clock and the animation recording are built before the constructor body and destroyed after
// the destructor body, so both resets of the shared application run while they are still in place.
struct Scope {
    testing::ManualClockScope clock;
    testing::AnimationRecordingScope recording;
    Scope() {
        ui::Application::shared().reset();
        ui::Animation::clearRecorded();
        testing::usePhone(testing::Phone::regular);
        testing::useSimulator();
    }
    ~Scope() {
        ui::Application::shared().reset();
        ui::Device::current().reset();
    }
};

ui::Color black(double alpha) {
    return ui::Color::blackColor().withAlphaComponent(alpha);
}

TEST(CardTabOverlays, PaymentOverlayGeometryFadeAndRemovalByReference) {
    Scope scope;
    auto fixture = testing::makeCardsTab(testing::engineOrder());
    auto tab = fixture.tab;
    tab->removeLoadingPayment();  // nothing built yet: the initial view has no superview
    const ui::Rect root = tab->view()->bounds();
    tab->createLoadingPayment("Autorizando Proceso ..");
    auto layer = tab->uiViewBackgroundPayment;
    EXPECT_EQ(layer->superview(), fixture.window);
    EXPECT_EQ(layer->frame(), ui::Rect(0, 0, 375, 667));
    // Created fully transparent; the fade to 0.7 belongs to showLoadingPayment, so creating and
    // showing are two separate steps.
    EXPECT_EQ(layer->backgroundColor(), black(0));
    EXPECT_EQ(layer->tag(), 0);
    auto box = tab->uiViewLoadingPayment;
    EXPECT_EQ(box->superview(), layer);
    // Centred across the tab: half of 220 is 110, so a 375 wide root gives x = 77.5. The top edge
    // lies 25 above the middle with a height of 40, which puts the box's own centre 5 points above
    // the root's.
    EXPECT_EQ(box->frame(), ui::Rect(root.size.width * 0.5 - 110, root.size.height * 0.5 - 25, 220, 40));
    ASSERT_EQ(box->subviews().size(), 2u);
    EXPECT_EQ(box->subviews()[0], tab->idicatorViewPayment);
    EXPECT_EQ(tab->idicatorViewPayment->frame(), ui::Rect(0, 0, 40, 40));
    EXPECT_EQ(tab->idicatorViewPayment->style(), ui::ActivityIndicatorStyle::whiteLarge);
    auto caption = std::dynamic_pointer_cast<ui::Label>(box->subviews()[1]);
    ASSERT_NE(caption, nullptr);
    // Starts where the 40 point indicator ends and fills the rest of the box: 40 + 180 = 220.
    EXPECT_EQ(caption->frame(), ui::Rect(40, 0, 180, 40));
    EXPECT_EQ(caption->text(), "Autorizando Proceso ..");
    EXPECT_EQ(caption->font(), ui::Font::boldSystemFont(14));
    EXPECT_EQ(caption->textColor(), ui::Color::whiteColor());
    EXPECT_EQ(caption->numberOfLines(), 0);

    // Drops whatever was recorded so far, so that the last entry read below comes from
    // showLoadingPayment.
    ui::Animation::clearRecorded();
    tab->showLoadingPayment();
    EXPECT_EQ(layer->frame(), fixture.window->frame());
    EXPECT_EQ(layer->backgroundColor(), black(0.7));  // the model value at once
    ASSERT_FALSE(ui::Animation::recorded().empty());
    EXPECT_DOUBLE_EQ(ui::Animation::recorded().back()->duration, 0.5);
    // Runs the whole fade, so the second overlay is created with no animation of the first still
    // pending.
    scope.clock.advance(0.5);

    // A second overlay replaces the fields; the first stays until removed by its own reference.
    tab->createLoadingPayment("");
    EXPECT_EQ(layer->superview(), fixture.window);
    // Works on the layer the field holds now, which is the second one; the first can be reached
    // only through the local reference.
    tab->removeLoadingPayment();
    EXPECT_EQ(tab->uiViewBackgroundPayment->superview(), nullptr);
    EXPECT_EQ(layer->superview(), fixture.window);
}

TEST(CardTabOverlays, StartUpAndPlanOverlaysAreBuiltButNotAttached) {
    Scope scope;
    auto fixture = testing::makeCardsTab(testing::engineOrder());
    auto tab = fixture.tab;
    // Read before the builders run, so the expected frames follow the laid-out tab instead of
    // fixed numbers.
    const ui::Rect cards = tab->scrollViewCards()->frame();
    const ui::Rect steps = tab->scrollViewSteps()->frame();
    const ui::Rect root = tab->view()->frame();

    tab->createLoadingCardList();
    EXPECT_EQ(tab->uiViewLoadingCardList->frame(), ui::Rect(0, 0, cards.size.width, cards.size.height));
    EXPECT_EQ(tab->uiViewLoadingCardList->backgroundColor(), ui::Color::whiteColor());
    EXPECT_EQ(tab->idicatorViewCardList->style(), ui::ActivityIndicatorStyle::gray);
    EXPECT_EQ(tab->idicatorViewCardList->center(), ui::Point(cards.size.width / 2, 100));

    // Pointers to members let one set of checks serve both overlays. The braced list compiles
    // because the two tuples have the same type, so a builder with another signature could not
    // simply be added here.
    for (auto [create, container, indicator] :
         {std::tuple{&CardsController::createLoadingCardAdd, &CardsController::uiViewLoadingCardAdd,
                     &CardsController::idicatorViewCardAdd},
          std::tuple{&CardsController::createLoadingCardDelete, &CardsController::uiViewLoadingCardDelete,
                     &CardsController::idicatorViewCardDelete}}) {
        ((*tab).*create)();
        EXPECT_EQ(((*tab).*container)->frame(), ui::Rect(0, 0, root.size.width, root.size.height));
        EXPECT_EQ(((*tab).*container)->backgroundColor(), black(0.5));
        EXPECT_EQ(((*tab).*indicator)->style(), ui::ActivityIndicatorStyle::whiteLarge);
        EXPECT_EQ(((*tab).*container)->superview(), nullptr);
    }

    tab->createLoadingFields();
    EXPECT_EQ(tab->uiViewLoadingFields->frame(), ui::Rect(steps.size.width, steps.origin.y + 14, 40, 40));
    EXPECT_EQ(tab->idicatorViewFields->style(), ui::ActivityIndicatorStyle::gray);

    // Lends the plan overlay its height of 90 but not its width of 200: the overlay is 100
    // narrower than the steps view and centred on the root. With both 375 wide that is 275 wide at
    // x = 50.
    auto block = ui::View::create({0, 0, 200, 90});
    tab->createLoadingPC(block);
    const double width = steps.size.width - 100;
    EXPECT_EQ(tab->uiViewLoadingPC->frame(),
              ui::Rect(root.size.width * 0.5 - width * 0.5, steps.origin.y, width, 90));
    EXPECT_EQ(tab->uiViewLoadingPC->backgroundColor(), black(0.4));
    // A 2 point square at y = 44 has its centre at 45, half of the block's height of 90.
    EXPECT_EQ(tab->idicatorViewPC->frame(), ui::Rect(35, 44, 2, 2));
    auto caption = std::dynamic_pointer_cast<ui::Label>(tab->uiViewLoadingPC->subviews().at(1));
    ASSERT_NE(caption, nullptr);
    EXPECT_EQ(caption->text(), "   Cargando planes");
    EXPECT_EQ(caption->frame(), ui::Rect(0, 0, width, 90));
    // The block is measured and nothing is added to it.
    EXPECT_EQ(block->subviews().size(), 0u);
    EXPECT_EQ(tab->uiViewLoadingPC->superview(), nullptr);
}

TEST(CardTabOverlays, ResultSheetGeometryForBothOutcomes) {
    Scope scope;
    auto fixture = testing::makeCardsTab(testing::engineOrder());
    auto tab = fixture.tab;
    for (const bool success : {true, false}) {
        SCOPED_TRACE(success);
        tab->createViewThanks(success, success ? "Pago aprobado" : "");
        auto sheet = tab->uiViewThanks;
        EXPECT_EQ(sheet->superview(), fixture.window);
        // The y of 667 equals the window's height, so a new sheet waits just below the visible
        // area.
        EXPECT_EQ(sheet->frame(), ui::Rect(0, 667, 375, 667));
        EXPECT_EQ(sheet->backgroundColor(), ui::Color::whiteColor().withAlphaComponent(0.5));
        ASSERT_EQ(sheet->subviews().size(), 2u);
        auto band = sheet->subviews()[0];
        EXPECT_EQ(band->frame(), ui::Rect(0, 0, 375, 150));
        EXPECT_EQ(band->backgroundColor(), colorFromHexString("#ECF0F1"));
        auto icon = std::dynamic_pointer_cast<ui::ImageView>(band->subviews().at(0));
        ASSERT_NE(icon, nullptr);
        // Centred in the band both ways: x = 187.5 - 50 = 137.5, and 25 points stay free above and
        // below the icon within the height of 150.
        EXPECT_EQ(icon->frame(), ui::Rect(375 * 0.5 - 50, 25, 100, 100));
        ASSERT_NE(icon->image(), nullptr);
        auto panel = sheet->subviews()[1];
        EXPECT_EQ(panel->frame(), ui::Rect(0, 150, 375, 667 - 150));
        auto label = std::dynamic_pointer_cast<ui::Label>(panel->subviews().at(0));
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->frame(), ui::Rect(20, 10, 335, 200));
        EXPECT_EQ(label->numberOfLines(), 50);
        EXPECT_EQ(label->font().pointSize(), 16);
        EXPECT_EQ(label->text(), success ? "Pago aprobado" : "");
        // The finishing tap goes with the newest sheet.
        EXPECT_EQ(tab->finishTapRecognizer->view(), sheet);
        EXPECT_TRUE(tab->finishTapRecognizer->isEnabled);
    }
}

TEST(CardTabOverlays, NoKeyWindowBuildsNoOverlayAndFinishStillNavigates) {
    Scope scope;
    auto fixture = testing::makeCardsTab(testing::engineOrder(), testing::checkoutMerchant(), false);
    auto tab = fixture.tab;
    foundation::LogCapture log;
    // These are the views the controller made on construction. Comparing pointers proves that a
    // refused create call leaves the fields as they were, not empty.
    auto before = tab->uiViewThanks;
    auto layer = tab->uiViewBackgroundPayment;
    tab->createViewThanks(true, "x");
    tab->createLoadingPayment("x");
    tab->showLoadingPayment();
    EXPECT_EQ(tab->uiViewThanks, before);
    EXPECT_EQ(tab->uiViewBackgroundPayment, layer);
    EXPECT_TRUE(log.contains("no key window"));
    tab->btnFinishGoToMerchant();  // no navigation controller either: nothing else happens
}

TEST(CardTabOverlays, FinishRemovesOnlyTaggedViewsThenPopsToRoot) {
    CheckoutHarness harness;
    ASSERT_TRUE(harness.showCheckout());
    auto tab = harness.cardsController();
    ASSERT_NE(tab, nullptr);
    auto window = harness.window();
    auto extra = ui::make<ui::ViewController>();
    harness.navigation()->pushViewController(extra, false);  // root, host, ..., checkout is no longer top
    harness.navigation()->popViewController(false);
    // A tap on the tab before any sheet exists must not leave: the recogniser waits disabled.
    testing::tap(*window, {187, 640});
    // Gives a pop time to finish, had the tap started one; checking at once could miss it.
    harness.advance(0.5);
    ASSERT_NE(harness.navigation()->topViewController(), harness.hostScreen());
    tab->createLoadingPayment("Autorizando Proceso ..");
    auto untagged = tab->uiViewBackgroundPayment;
    tab->createViewThanks(true, "Pago aprobado");
    // Finishing removes views by tag, so the sheet gets one here, while the payment layer keeps
    // its tag of 0 and stays on the window.
    tab->uiViewThanks->setTag(kResultSheetTag);
    auto sheet = tab->uiViewThanks;
    // Brings the sheet up from below the screen at once, so the tap at y = 400 lands 336 points
    // down in it, under the 150 point band.
    ui::View::performWithoutAnimation([&] { sheet->setFrame({0, 64, 375, 667}); });
    ASSERT_TRUE(testing::tap(*window, {187, 400}));  // on the sheet
    harness.advance(0.5);
    EXPECT_EQ(sheet->superview(), nullptr);
    EXPECT_EQ(untagged->superview(), window);
    EXPECT_EQ(harness.navigation()->topViewController(), harness.hostScreen());
}

}  // namespace
}  // namespace tarvo
