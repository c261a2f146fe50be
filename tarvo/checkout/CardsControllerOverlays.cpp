/*
 * Sets up the screen's two scroll views and logo, then builds the layers that cover it during work
 * and at the end of a payment. The payment layer and the result sheet go straight onto the key
 * window, while the card-list, fields, card-add, card-delete and plan layers are only stored in
 * their member fields for a caller to attach. Each build makes a new container but reuses a
 * spinner the controller already holds, and no spinner is started here. The payment layer has a
 * fixed order: build, fade in, remove.
 */
#include <cmath>

#include "tarvo/checkout/CardsController.h"
#include "tarvo/checkout/CheckoutTags.h"
#include "tarvo/platform/foundation/Bundle.h"
#include "tarvo/platform/foundation/Log.h"
#include "tarvo/platform/ui/Application.h"
#include "tarvo/platform/ui/Image.h"
#include "tarvo/platform/ui/Make.h"
#include "tarvo/platform/ui/NavigationController.h"
#include "tarvo/platform/ui/Screen.h"
#include "tarvo/platform/ui/Window.h"
#include "tarvo/util/ColorHex.h"

namespace tarvo {

namespace {

ui::Color blackAlpha(double alpha) {
    return ui::Color::blackColor().withAlphaComponent(alpha);
}

// Returns null after logging which piece of work is dropped, so callers must test the result
// before using it.
std::shared_ptr<ui::Window> keyWindowOrLog(const char* what) {
    auto window = ui::Application::shared().keyWindow();
    if (!window) foundation::log("CardsController: no key window,", what, "skipped");
    return window;
}

}  // namespace

void CardsController::viewDidLoad() {
    ui::ViewController::viewDidLoad();
    // shared_from_this needs the controller to be owned by a shared_ptr already, so it can't be
    // loaded as a stack object. Both scroll views get the same delegate, which has to tell them
    // apart by itself.
    auto self = std::static_pointer_cast<CardsController>(shared_from_this());
    auto cardsView = scrollViewCards();
    auto stepsView = scrollViewSteps();
    if (cardsView) cardsView->setDelegate(std::static_pointer_cast<ui::ScrollViewDelegate>(self));
    if (stepsView) stepsView->setDelegate(std::static_pointer_cast<ui::ScrollViewDelegate>(self));
    logoPoweredBy->setBackgroundColor(ui::Color::clearColor());
    logoPoweredBy->setContentMode(ui::ContentMode::scaleAspectFit);
    view()->addSubview(logoPoweredBy);
    view()->setBackgroundColor(ui::Color::whiteColor());
    if (cardsView) cardsView->setBackgroundColor(ui::Color::clearColor());
    if (stepsView) stepsView->setBackgroundColor(ui::Color::clearColor());
    // Comes last, once logoPoweredBy is in the view tree.
    setConstrains();
}

// ---- Payment overlay: a window-wide dimming layer with a centred spinner and caption.

void CardsController::createLoadingPayment(const std::string& message) {
    // Without a key window the method leaves before touching uiViewBackgroundPayment, so the field
    // keeps whatever it held before.
    auto window = keyWindowOrLog("payment overlay");
    if (!window) return;
    const ui::Rect bounds = window->bounds();
    uiViewBackgroundPayment = ui::View::create({0, 0, bounds.size.width, bounds.size.height});
    // Starts fully transparent so that showLoadingPayment has something to fade from; the spinner
    // box and caption are attached to it from the start.
    uiViewBackgroundPayment->setBackgroundColor(blackAlpha(0));
    const ui::Rect root = view()->bounds();
    // Placed from the root view's bounds, not the window's, so it is centred only while the two
    // match. For a 320 by 480 root it lands at 50,215; being 40 high but raised by 25, its middle
    // is 5 points above the centre.
    uiViewLoadingPayment =
        ui::View::create({root.size.width * 0.5 - 110, root.size.height * 0.5 - 25, 220, 40});
    uiViewLoadingPayment->setBackgroundColor(ui::Color::clearColor());
    idicatorViewPayment->setFrame({0, 0, 40, 40});
    idicatorViewPayment->setHidesWhenStopped(true);
    idicatorViewPayment->setStyle(ui::ActivityIndicatorStyle::whiteLarge);
    // Begins where the 40-point spinner ends, and its 180 points fill the rest of the 220-point
    // box. The spinner's frame must therefore be set first.
    auto caption = ui::make<ui::Label>(ui::Rect{idicatorViewPayment->frame().size.width, 0, 180, 40});
    caption->setText(message);
    caption->setFont(ui::Font::boldSystemFont(14));
    caption->setTextColor(colorFromHexString("#ffffff"));
    caption->setTextAlignment(ui::TextAlignment::center);
    caption->setNumberOfLines(0);
    uiViewLoadingPayment->addSubview(idicatorViewPayment);
    uiViewLoadingPayment->addSubview(caption);
    uiViewBackgroundPayment->addSubview(uiViewLoadingPayment);
    window->addSubview(uiViewBackgroundPayment);
}

// Needs a layer from createLoadingPayment, since the pointer is used without a test.
void CardsController::showLoadingPayment() {
    auto window = keyWindowOrLog("payment overlay");
    if (!window) return;
    const ui::Rect frame = window->frame();
    // Measures the window again, so the dimming still covers it if its size changed after the
    // layer was built. The spinner box inside is not moved.
    uiViewBackgroundPayment->setFrame({0, 0, frame.size.width, frame.size.height});
    // The closure holds its own reference to the layer, so the animation doesn't depend on the
    // controller or on the field staying the same.
    auto layer = uiViewBackgroundPayment;
    ui::View::animate(0.5, [layer] { layer->setBackgroundColor(blackAlpha(0.7)); });
}

// Detaches the layer but keeps it in the field. showLoadingPayment doesn't attach it again, so the
// next payment has to go through createLoadingPayment.
void CardsController::removeLoadingPayment() {
    uiViewBackgroundPayment->removeFromSuperview();
}

// ---- Overlays built at start-up and for the plan block; their callers attach them (or never do).

void CardsController::createLoadingCardList() {
    auto cardsView = scrollViewCards();
    if (!cardsView) return;
    const ui::Rect frame = cardsView->frame();
    uiViewLoadingCardList = ui::View::create({0, 0, frame.size.width, frame.size.height});
    uiViewLoadingCardList->setBackgroundColor(ui::Color::whiteColor());
    idicatorViewCardList->setFrame({0, 0, 100, 100});
    idicatorViewCardList->setHidesWhenStopped(true);
    idicatorViewCardList->setStyle(ui::ActivityIndicatorStyle::gray);
    // Has to follow setFrame, which puts the origin at 0,0. On a list 320 wide the centre becomes
    // 160,100, so the spinner spans 110 to 210 across and 50 to 150 down.
    idicatorViewCardList->setCenter({uiViewLoadingCardList->bounds().midX(), 100});
    uiViewLoadingCardList->addSubview(idicatorViewCardList);
}

void CardsController::createLoadingFields() {
    auto stepsView = scrollViewSteps();
    if (!stepsView) return;
    const ui::Rect frame = stepsView->frame();
    uiViewLoadingFields = ui::View::create({frame.size.width, frame.origin.y + 14, 40, 40});
    idicatorViewFields->setFrame({0, 0, 40, 40});
    idicatorViewFields->setHidesWhenStopped(true);
    idicatorViewFields->setStyle(ui::ActivityIndicatorStyle::gray);
    uiViewLoadingFields->addSubview(idicatorViewFields);
}

namespace {

// The card-add and card-delete overlays differ only in the pair of fields they fill.
void buildRootOverlay(ui::View& root, std::shared_ptr<ui::View>& container,
                      const std::shared_ptr<ui::ActivityIndicator>& indicator) {
    // The container comes in as a reference to the caller's field, so the new view replaces the
    // one held there. The root only supplies the size; nothing is added to it.
    const ui::Rect frame = root.frame();
    container = ui::View::create({0, 0, frame.size.width, frame.size.height});
    container->setBackgroundColor(blackAlpha(0.5));
    indicator->setFrame({0, 0, 100, 100});
    indicator->setHidesWhenStopped(true);
    indicator->setStyle(ui::ActivityIndicatorStyle::whiteLarge);
    indicator->setCenter({container->bounds().midX(), 100});
    container->addSubview(indicator);
}

}  // namespace

void CardsController::createLoadingCardAdd() {
    buildRootOverlay(*view(), uiViewLoadingCardAdd, idicatorViewCardAdd);
}

void CardsController::createLoadingCardDelete() {
    buildRootOverlay(*view(), uiViewLoadingCardDelete, idicatorViewCardDelete);
}

// contentView is read only for its height. If it or the steps view is null, uiViewLoadingPC stays
// as it was.
void CardsController::createLoadingPC(const std::shared_ptr<ui::View>& contentView) {
    auto stepsView = scrollViewSteps();
    if (!stepsView || !contentView) return;
    const ui::Rect steps = stepsView->frame();
    const double width = steps.size.width - 100;
    const double height = contentView->frame().size.height;
    // Centred on the controller's view and level with the top of the steps: with both 320 wide,
    // the box is 220 wide at x 50.
    uiViewLoadingPC =
        ui::View::create({view()->frame().size.width * 0.5 - width * 0.5, steps.origin.y, width, height});
    uiViewLoadingPC->setBackgroundColor(blackAlpha(0.4));
    idicatorViewPC->setFrame({35, height * 0.5 - 1, 2, 2});
    idicatorViewPC->setHidesWhenStopped(true);
    idicatorViewPC->setStyle(ui::ActivityIndicatorStyle::white);
    auto caption = ui::make<ui::Label>(ui::Rect{0, 0, width, height});
    // The leading blanks push the centred text to the right, away from the spinner at x 35.
    caption->setText("   Cargando planes");
    caption->setFont(ui::Font::boldSystemFont(12));
    caption->setTextColor(colorFromHexString("#ffffff"));
    caption->setTextAlignment(ui::TextAlignment::center);
    caption->setNumberOfLines(0);
    uiViewLoadingPC->addSubview(idicatorViewPC);
    uiViewLoadingPC->addSubview(caption);
}

// ---- Result sheet and finish

void CardsController::createViewThanks(bool onSuccess, const std::string& message) {
    auto window = keyWindowOrLog("result sheet");
    if (!window) return;
    const ui::Rect screen = ui::Screen::main().bounds();
    const double sw = screen.size.width;
    const double sh = screen.size.height;
    // Starts exactly one screen height down, just below the visible area; this method doesn't
    // slide it up.
    uiViewThanks = ui::View::create({0, sh, sw, sh});
    uiViewThanks->setBackgroundColor(ui::Color::whiteColor().withAlphaComponent(0.5));
    // Whole points for the band and panel: a width of 375.5 gives 375. On a screen 812 high the
    // band takes 150 and the panel the remaining 662.
    const double tw = std::trunc(uiViewThanks->frame().size.width);
    const double th = std::trunc(uiViewThanks->frame().size.height);

    auto band = ui::View::create({0, 0, tw, 150});
    band->setBackgroundColor(colorFromHexString("#ECF0F1"));
    struct Style {
        std::string color;
        std::string icon;
    };
    const Style styles[2] = {{"#000", "icon_success"}, {"#000", "icon_error"}};
    // Success takes entry 0 and failure entry 1. Both colours are the same, so the icon and the
    // message alone tell the outcomes apart.
    const Style& style = styles[onSuccess ? 0 : 1];
    const ui::Rect bandFrame = band->frame();
    auto icon = ui::make<ui::ImageView>(
        ui::Rect{bandFrame.size.width * 0.5 - 50, bandFrame.size.height * 0.5 - 50, 100, 100});
    icon->setImage(ui::Image::named(style.icon, foundation::Bundle::library()));
    band->addSubview(icon);

    auto panel = ui::View::create({0, 150, tw, th - 150});
    panel->setBackgroundColor(colorFromHexString("#FFFFFF"));
    auto label = ui::make<ui::Label>(ui::Rect{20, 10, uiViewThanks->frame().size.width - 40, 200});
    label->setFont(label->font().withSize(16));
    label->setTextColor(colorFromHexString(style.color));
    label->setTextAlignment(ui::TextAlignment::center);
    label->setNumberOfLines(50);
    label->setText(message);
    panel->addSubview(label);

    uiViewThanks->addSubview(band);
    uiViewThanks->addSubview(panel);
    window->addSubview(uiViewThanks);

    // The sheet covers the tab, so the finishing tap moves onto it.
    if (finishTapRecognizer) {
        if (auto holder = finishTapRecognizer->view()) holder->removeGestureRecognizer(finishTapRecognizer);
        // Enabled whatever its earlier state, because a disabled recognizer would leave the sheet
        // deaf to the finishing tap.
        finishTapRecognizer->isEnabled = true;
        uiViewThanks->addGestureRecognizer(finishTapRecognizer);
    }
}

// A missing key window skips only the removal; the return to the root screen still happens if
// there is a navigation controller.
void CardsController::btnFinishGoToMerchant() {
    if (auto window = keyWindowOrLog("removal of the result sheet")) {
        // Loops over a copy, since removing a view changes the window's own list. Only direct
        // children of the window are checked for the tag.
        const auto snapshot = window->subviews();
        for (const auto& view : snapshot) {
            if (view->tag() == kResultSheetTag) view->removeFromSuperview();
        }
    }
    if (auto navigation = navigationController()) navigation->popToRootViewController(true);
}

}  // namespace tarvo
