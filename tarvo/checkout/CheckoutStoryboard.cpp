/*
 * Registers the checkout's scenes on one named storyboard and builds, in code, the view trees of
 * two of its controllers. The scene factories only create the controller; its views follow later,
 * when the controller's loadView calls the matching builder here. Each builder sizes its views
 * from the main screen, hands them to the controller as outlets, wires the actions and passes over
 * the root view last. Both need a controller already owned by a shared_ptr, because the actions
 * are bound through shared_from_this, which throws otherwise.
 */
#include "tarvo/checkout/CheckoutStoryboard.h"

#include <mutex>

#include "tarvo/checkout/CardsController.h"
#include "tarvo/checkout/PayController.h"
#include "tarvo/checkout/SecondController.h"
#include "tarvo/pager/ButtonBarView.h"
#include "tarvo/platform/ui/CollectionViewFlowLayout.h"
#include "tarvo/platform/ui/Make.h"
#include "tarvo/platform/ui/Screen.h"

namespace tarvo {

std::shared_ptr<ui::Storyboard> checkoutStoryboard() {
    static std::once_flag once;
    auto board = ui::Storyboard::named("Checkout");
    // Concurrent first callers wait here until the scenes are in place. The capture by reference
    // is enough because the lambda runs before call_once returns. Later calls register nothing, so
    // they depend on the lookup by name giving a board that already has the scenes.
    std::call_once(once, [&board] {
        board->registerScene("PayController", [](ui::Storyboard&) { return ui::make<PayController>(); });
        board->registerScene("CardsController", [](ui::Storyboard&) { return ui::make<CardsController>(); });
        board->registerScene("SecondController",
                             [](ui::Storyboard&) { return ui::make<SecondController>(); });
    });
    return board;
}

// The header strip over the body; the body holds the tab strip, its line and the pages. The frames are
// only where the views start: the constraints of the screen place them once the view has loaded.
void buildPayControllerScene(PayController& controller) {
    const ui::Rect screen = ui::Screen::main().bounds();
    const double width = screen.size.width;
    const double height = screen.size.height;
    auto root = ui::View::create({0, 0, width, height});
    root->setBackgroundColor(ui::Color::whiteColor());

    auto header = ui::View::create({0, 0, width, 64});
    auto arrow = ui::make<ui::Button>(ui::Rect{8, 23, 38, 36});
    arrow->setAccessibilityIdentifier("tabBarArrowLeft");
    // Half the logo's width is taken off the middle to centre it: on a 390 point screen it runs
    // from 160 to 230.
    auto logo = ui::make<ui::ImageView>(ui::Rect{width / 2 - 35, 26, 70, 28});
    logo->setContentMode(ui::ContentMode::scaleAspectFit);
    logo->setAccessibilityIdentifier("tabBarLogo");
    auto history = ui::make<ui::Button>(ui::Rect{width - 49, 16, 49, 43});
    history->setAccessibilityIdentifier("tabBarHistory");
    header->addSubview(arrow);
    header->addSubview(logo);
    header->addSubview(history);

    auto body = ui::View::create({0, 64, width, height - 64});
    auto flow = ui::CollectionViewFlowLayout::create();
    flow->setScrollDirection(ui::CollectionViewScrollDirection::horizontal);
    auto strip = ButtonBarView::create({0, 0, width, 45}, flow);
    // The line takes the last point of the 45 point strip and is added after it, so it is drawn
    // over the strip's lower edge.
    auto line = ui::View::create({0, 44, width, 1});
    // The pages get what the header and strip leave: 844 - 64 - 45 = 735 points on an 844 point
    // screen.
    auto container = ui::ScrollView::create({0, 45, width, height - 64 - 45});
    body->addSubview(strip);
    body->addSubview(line);
    body->addSubview(container);

    root->addSubview(header);
    root->addSubview(body);

    controller.setViewHeader(header);
    controller.setViewBody(body);
    controller.setTabBarArrowLeft(arrow);
    controller.setTabBarLogo(logo);
    controller.setTabBarHistory(history);
    controller.setTabBarLine(line);
    controller.setButtonBarView(strip);
    controller.setContainerView(container);

    auto self = std::static_pointer_cast<PayController>(controller.shared_from_this());
    arrow->addTarget(self, &PayController::btnGoBack, ui::ControlEvent::touchUpInside);
    history->addTarget(self, &PayController::btnShowHistory, ui::ControlEvent::touchUpInside);
    controller.setView(root);
}

// The carousel area over the step area, and the finishing tap. The tap waits, disabled, on the root view
// until a result sheet takes it (see createViewThanks): a tap on the form must not leave the checkout.
void buildCardsControllerScene(CardsController& controller) {
    const ui::Rect screen = ui::Screen::main().bounds();
    const double width = screen.size.width;
    const double height = screen.size.height;
    auto root = ui::View::create({0, 0, width, height});
    auto cards = ui::ScrollView::create({1, 10, width, 180});
    cards->setAccessibilityIdentifier("scrollViewCards");
    // The side margins are 40 points each, so a 390 point screen leaves 310 for the steps.
    auto steps = ui::ScrollView::create({40, 200, width - 80, 120});
    steps->setAccessibilityIdentifier("scrollViewSteps");
    root->addSubview(cards);
    root->addSubview(steps);
    controller.setScrollViewCards(cards);
    controller.setScrollViewSteps(steps);

    auto self = std::static_pointer_cast<CardsController>(controller.shared_from_this());
    auto tap = ui::TapGestureRecognizer::create(self, &CardsController::btnFinishGoToMerchant);
    tap->isEnabled = false;
    root->addGestureRecognizer(tap);
    // The controller keeps the recogniser itself, so that it can still be enabled and moved once
    // this builder has returned.
    controller.finishTapRecognizer = tap;
    controller.setView(root);
}

}  // namespace tarvo
