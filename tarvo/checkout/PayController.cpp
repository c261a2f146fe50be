/*
 * Runs the checkout screen: it supplies the tab pages, requests an order behind a loading overlay,
 * then colours the header and tabs from that order and starts the card page. Control goes from
 * viewDidLoad through the pager to viewControllers, which sends the request, and the outcome comes
 * back to orderCompletion, which lifts the overlay. The purchase detail is a box and a dark
 * backdrop on the key window, outside this controller's own view. They are built off screen by
 * createBoxHistory, and the show and hide actions then move them.
 */
#include "tarvo/checkout/PayController.h"

#include "tarvo/checkout/CardsController.h"
#include "tarvo/checkout/CheckoutStoryboard.h"
#include "tarvo/checkout/CheckoutTags.h"
#include "tarvo/checkout/LibraryImages.h"
#include "tarvo/platform/foundation/Bundle.h"
#include "tarvo/platform/foundation/DispatchQueue.h"
#include "tarvo/platform/foundation/Log.h"
#include "tarvo/platform/foundation/UrlContents.h"
#include "tarvo/platform/ui/AlertController.h"
#include "tarvo/platform/ui/Application.h"
#include "tarvo/platform/ui/Image.h"
#include "tarvo/platform/ui/Label.h"
#include "tarvo/platform/ui/Make.h"
#include "tarvo/platform/ui/NavigationController.h"
#include "tarvo/platform/ui/Screen.h"
#include "tarvo/platform/ui/TextView.h"
#include "tarvo/platform/ui/Window.h"
#include "tarvo/service/ServiceVADEZ.h"
#include "tarvo/util/ColorHex.h"

namespace tarvo {

namespace {

// Removes the key window's direct subviews tagged as the result sheet, over a snapshot of the list.
void removeTaggedWindowViews(const std::shared_ptr<ui::Window>& window) {
    // Removing a view changes the window's own list, so the loop walks a copy instead of a list
    // that shrinks under it.
    const auto snapshot = window->subviews();
    for (const auto& view : snapshot) {
        if (view->tag() == kResultSheetTag) view->removeFromSuperview();
    }
}

}  // namespace

// Empty views stand in until the real ones are built, so code that moves or removes them needs no
// null check. Without a key window, for example, createBoxHistory returns early and the show and
// hide actions merely move these detached views.
PayController::PayController()
    : uiViewHistory_(ui::make<ui::View>()),
      uiViewHistoryBack_(ui::make<ui::View>()),
      uiViewLoadingOperation_(ui::make<ui::View>()),
      uiViewLoadingOperationIndicator_(ui::make<ui::ActivityIndicator>()) {}

PayController::PayController(std::optional<std::string> nibName, const foundation::Bundle* bundle)
    : ButtonBarTabPagerViewController(std::move(nibName), bundle),
      uiViewHistory_(ui::make<ui::View>()),
      uiViewHistoryBack_(ui::make<ui::View>()),
      uiViewLoadingOperation_(ui::make<ui::View>()),
      uiViewLoadingOperationIndicator_(ui::make<ui::ActivityIndicator>()) {}

PayController::~PayController() = default;

void PayController::loadView() {
    buildPayControllerScene(*this);
}

void PayController::viewDidLoad() {
    // The first screen that draws the library's images says when they cannot be found.
    checkLibraryImagesOnce();
    // The pager asks for the pages here: the tabs exist and the order is requested before the look.
    ButtonBarTabPagerViewController::viewDidLoad();
    setDefaultLookAndFeel();
    setConstrains();
    // The strip shows the current tab but takes no taps or drags. Dragging the pages themselves is
    // turned off separately, in orderCompletion.
    if (auto bar = buttonBarView()) {
        bar->setUserInteractionEnabled(false);
        bar->isScrollEnabled = false;
    }
}

void PayController::setDefaultLookAndFeel() {
    view()->setBackgroundColor(ui::Color::whiteColor());
    for (const auto& plain : {viewHeader(), viewBody()}) {
        if (plain) plain->setBackgroundColor(ui::Color::clearColor());
    }
    if (auto bar = buttonBarView()) bar->setBackgroundColor(ui::Color::clearColor());
    if (auto line = tabBarLine()) line->setBackgroundColor(ui::Color::clearColor());
    if (auto container = containerView()) container->setBackgroundColor(ui::Color::clearColor());
    makeBarButtonsToChangeColor("#000");
    // There is no purchase to show yet; orderCompletion enables the button once an order has
    // arrived.
    if (auto history = tabBarHistory()) history->setEnabled(false);
    // This overrides the clear colour given above: the line ends up black at alpha 0.1, a faint
    // grey over the white root.
    if (auto line = tabBarLine()) {
        line->setAlpha(0.1);
        line->setBackgroundColor(ui::Color::blackColor());
    }
    setDefaultBarView();
}

void PayController::setDefaultBarView() {
    auto& style = settings().style;
    style.buttonBarItemTitleColor = colorFromHexString("#000");
    style.buttonBarItemBackgroundColor = colorFromHexString("#ffffff");
    style.buttonBarItemFont = ui::Font::boldSystemFont(16);
    style.buttonBarItemsShouldFillAvailableWidth = true;
    style.buttonBarItemLeftRightMargin = 0;
    if (auto bar = buttonBarView()) {
        // The shift is relative to the current frame: a strip at y 0 goes to y 2, and a second
        // call would take it to 4.
        ui::Rect frame = bar->frame();
        frame.origin.y += 2;
        bar->setFrame(frame);
    }
}

// Called first with black as the default and again with the order's icon colour, so it sets image
// and tint anew each time. Template rendering makes the tint replace the image's own colours;
// without it the second call would change nothing visible. An image that cannot be found clears
// the button's picture but leaves the button working.
void PayController::makeBarButtonsToChangeColor(const std::string& color) {
    const auto& bundle = foundation::Bundle::library();
    const ui::Color tint = colorFromHexString(color);
    auto apply = [&](const std::shared_ptr<ui::Button>& button, const char* imageName) {
        if (!button) return;
        auto image = ui::Image::named(imageName, bundle);
        button->setImage(image ? image->withRenderingMode(ui::ImageRenderingMode::alwaysTemplate) : nullptr,
                         ui::ControlState::normal);
        button->setTintColor(tint);
    };
    apply(tabBarArrowLeft(), "tabbar-arrow-left");
    apply(tabBarHistory(), "detallecompra");
}

// Only builds the overlay; viewControllers adds it to the view and starts the indicator. The
// previous overlay is replaced, so one still on screen would no longer be reachable through the
// member.
void PayController::createLoadingPay() {
    const ui::Rect frame = view()->frame();
    uiViewLoadingOperation_ = ui::View::create({0, 0, frame.size.width, frame.size.height});
    uiViewLoadingOperation_->setBackgroundColor(ui::Color::blackColor().withAlphaComponent(0.5));
    auto indicator = ui::make<ui::ActivityIndicator>();
    indicator->setFrame({0, 0, 100, 100});
    indicator->setHidesWhenStopped(true);
    indicator->setStyle(ui::ActivityIndicatorStyle::whiteLarge);
    // The size is set before the centre, which then fixes the position: on a 390 point wide view
    // the 100 point square spans x 145 to 245 and y 50 to 150.
    indicator->setCenter({uiViewLoadingOperation_->bounds().midX(), 100});
    uiViewLoadingOperationIndicator_ = indicator;
    uiViewLoadingOperation_->addSubview(indicator);
}

// Besides returning the pages it sends the order request, so each call with a delegate requests
// another order. The card page must stay first, because hideViewBsckgroundHistory looks for it at
// the front of the children.
TabPagerViewController::ViewControllers PayController::viewControllers(TabPagerViewController& /*pager*/) {
    // A controller that did not come from a storyboard takes its pages from the library's own
    // board.
    auto board = storyboard() ? storyboard() : checkoutStoryboard();
    auto cards = board->instantiate<CardsController>("CardsController");
    cards->setTarvoProtocol(tarvoProtocol_);
    createLoadingPay();

    // The callbacks below hold this pointer and the card page strongly, so both outlive the wait
    // for the answer even if the user has left the screen.
    auto self = std::static_pointer_cast<PayController>(shared_from_this());
    auto delegate = tarvoProtocol();
    // The overlay goes up before the request is sent, so that it is already in place whenever
    // orderCompletion takes it down.
    view()->addSubview(uiViewLoadingOperation_);
    uiViewLoadingOperationIndicator_->startAnimating();
    if (!delegate) {
        // Nothing to sign or send: leave through the failed-order path once the view is up.
        foundation::log("PayController: no TarvoProtocol delegate, the order is not requested");
        foundation::DispatchQueue::main().async(
            [self, cards] { self->orderCompletion(cards, false, nullptr, std::nullopt); });
    } else {
        // The merchant is dereferenced at once, so the delegate has to supply one. It is kept as a
        // member because createBoxHistory later reads the currency symbol and amount from it.
        modelMerchant_ = delegate->getModelMerchant();
        const std::string signature = modelMerchant_->getSignature();
        auto service = ServiceVADEZ::create(modelMerchant_->settings.identifier, signature);
        service->loadGenerateOrder(*modelMerchant_, [self, cards](bool success, ErrorModelPtr error,
                                                                  std::optional<ModelOrder> order) {
            self->orderCompletion(cards, success, error, order);
        });
    }

    auto second = board->instantiateViewController("SecondController");
    return {cards, second};
}

// Ends the wait started in viewControllers. A failure shows an alert whose OK button leaves the
// screen; a success stores the order, applies its look, builds the purchase detail and starts the
// card form.
void PayController::orderCompletion(const std::shared_ptr<CardsController>& cards, bool success,
                                    const ErrorModelPtr& error, const std::optional<ModelOrder>& order) {
    // Done before the outcome is examined, so the overlay also goes away on the paths that return
    // early.
    uiViewLoadingOperationIndicator_->stopAnimating();
    uiViewLoadingOperation_->removeFromSuperview();

    if (!success) {
        std::optional<std::string> title;
        if (error) title = error->statusCode();
        auto alert = ui::AlertController::create(title, error ? error->localizedDescription() : "",
                                                 ui::AlertControllerStyle::alert);
        // The alert's action holds the screen weakly, so the alert does not keep it alive; if the
        // screen is gone when OK is tapped, nothing happens.
        std::weak_ptr<PayController> weak = std::static_pointer_cast<PayController>(shared_from_this());
        alert->addAction(
            ui::AlertAction::create("OK", ui::AlertActionStyle::defaultStyle, [weak](ui::AlertAction&) {
                auto self = weak.lock();
                if (!self) return;
                if (auto navigation = self->navigationController()) navigation->popViewController(true);
            }));
        present(alert, true);
        foundation::log("onSuccessOperation: ", false);
        foundation::log("messageOperation: ", error ? error->localizedDescription() : "");
        foundation::log("messageOperation: ", error ? error->statusCode() : "");
        foundation::log("modelOperation: ", "nil");
        return;
    }
    // Everything below reads the order, so a success that carries none stops here, before the
    // history button is enabled.
    if (!order) return;

    modelOrder_ = order;
    if (auto history = tabBarHistory()) history->setEnabled(true);
    // From here on the user cannot swipe between the pages.
    if (auto container = containerView()) container->isScrollEnabled = false;
    const auto& operation = order->operation;
    const std::string description =
        operation && operation->operation.productDescription ? *operation->operation.productDescription : "";

    // This value remains in use for the detail title when the order has no design settings.
    std::string titleTextColor = "#";
    const auto& viewSettings = order->viewSettings;
    if (viewSettings && viewSettings->design) {
        const auto& design = *viewSettings->design;
        // Attribute values are expected without the hash, which is added here: "1A2B3C" becomes
        // "#1A2B3C". The fallback is used as given, so it has to bring its own hash.
        auto colour = [&design](const char* key, const char* absent) {
            auto value = searchValByKeyOnDicOfList(design.attributes, key);
            return value ? "#" + *value : std::string(absent);
        };
        // Dark content only for "Y" exactly; an absent flag keeps the light content.
        statusBarIsBlack_ =
            searchValByKeyOnDicOfList(design.attributes, "colorStatusBar") == std::optional<std::string>("Y");
        setNeedsStatusBarAppearanceUpdate();
        setChangeBarView(colour("tabTextColor", "#828282"), colour("tabBorderColor", "#"),
                         colour("tabBackColor", "#ffffff"));
        makeBarButtonsToChangeColor(colour("headerIconColor", "#"));
        if (auto header = viewHeader())
            header->setBackgroundColor(colorFromHexString(colour("headerBackground", "#")));
        titleTextColor = colour("colorTextTitleDetail", "#");
    }
    // Layout and design are independent, and an order may carry either one alone. A missing
    // attribute becomes an empty text, which loadHeaderImage turns away, leaving the logo
    // unchanged.
    if (viewSettings && viewSettings->layout) {
        loadHeaderImage(searchValByKeyOnDicOfList(viewSettings->layout->attributes, "customContentRightTop")
                            .value_or(""));
    }
    createBoxHistory(titleTextColor, description);
    // Reached only with an order in hand, after the colours and the purchase detail are in place.
    if (cards) cards->start();
}

// The strip and its selection bar are coloured directly, while the tab cells take their colours
// from the shared style. The reload therefore comes last: run earlier, it would rebuild the cells
// with the old values.
void PayController::setChangeBarView(const std::string& colorText, const std::string& colorLine,
                                     const std::string& colorBack) {
    auto& style = settings().style;
    auto bar = buttonBarView();
    if (bar) bar->setBackgroundColor(colorFromHexString(colorBack));
    style.buttonBarItemBackgroundColor = colorFromHexString(colorBack);
    if (bar) bar->selectedBar()->setBackgroundColor(colorFromHexString(colorLine));
    style.buttonBarItemTitleColor = colorFromHexString(colorText);
    if (bar) bar->reloadData();
}

void PayController::loadHeaderImage(const std::string& urlHeader) {
    const bool looksLikeUrl =
        urlHeader.find("http://") != std::string::npos || urlHeader.find("https://") != std::string::npos;
    if (!looksLikeUrl) return;
    // Tried whole; a text that does not form a URL leaves the logo as it is.
    if (!foundation::isWellFormedUrl(urlHeader)) return;
    auto self = std::static_pointer_cast<PayController>(shared_from_this());
    foundation::readContentsOfUrl(urlHeader, [self](std::optional<foundation::Data> data) {
        // A failed read keeps the logo already shown.
        if (!data) return;
        if (auto logo = self->tabBarLogo()) logo->setImage(ui::Image::fromPNGData(*data));
    });
}

// Builds the backdrop and the box outside the visible area, ready for btnShowHistory to bring in.
// It needs a key window and a loaded view, whose size it takes; the order's data comes in as plain
// text and the amount from the stored merchant.
void PayController::createBoxHistory(const std::string& titleTextColor, const std::string& description) {
    auto window = ui::Application::shared().keyWindow();
    if (!window) {
        foundation::log("PayController: no key window, the purchase detail is not built");
        return;
    }
    const ui::Rect frame = view()->frame();
    const double width = frame.size.width;
    const double height = frame.size.height;

    // Starting at x = width puts the backdrop just past the right edge, where it covers nothing
    // and catches no taps until it is moved in.
    uiViewHistoryBack_ = ui::View::create({width, 0, width, height});
    uiViewHistoryBack_->setBackgroundColor(ui::Color::blackColor().withAlphaComponent(0));
    auto self = std::static_pointer_cast<PayController>(shared_from_this());
    uiViewHistoryBack_->addGestureRecognizer(
        ui::TapGestureRecognizer::create(self, &PayController::hideViewBsckgroundHistory));
    window->addSubview(uiViewHistoryBack_);

    // The box waits just below the bottom edge, so showing it is a plain upward slide of its 150
    // points.
    uiViewHistory_ = ui::View::create({0, height, width, 150});
    uiViewHistory_->setBackgroundColor(ui::Color::whiteColor());

    auto title = ui::make<ui::Label>(ui::Rect{0, 12, width, 20});
    title->setText("DETALLE DE COMPRA");
    title->setFont(ui::Font::boldSystemFont(17));
    title->setTextColor(colorFromHexString(titleTextColor));
    title->setTextAlignment(ui::TextAlignment::center);
    title->setNumberOfLines(0);
    uiViewHistory_->addSubview(title);

    auto productCaption = ui::make<ui::Label>(ui::Rect{0, 50, 100, 20});
    productCaption->setText("Producto:");
    productCaption->setFont(ui::Font::boldSystemFont(15));
    productCaption->setTextAlignment(ui::TextAlignment::right);
    productCaption->setNumberOfLines(0);
    uiViewHistory_->addSubview(productCaption);

    auto product = ui::make<ui::TextView>(ui::Rect{110, 46, 200, 20});
    product->setText(description);
    product->setFont(product->font().withSize(13));
    product->setBackgroundColor(ui::Color::clearColor());
    product->setTextAlignment(ui::TextAlignment::left);
    product->setUserInteractionEnabled(false);
    uiViewHistory_->addSubview(product);

    auto amountCaption = ui::make<ui::Label>(ui::Rect{0, 75, 100, 20});
    amountCaption->setText("Monto:");
    amountCaption->setFont(ui::Font::boldSystemFont(15));
    amountCaption->setTextAlignment(ui::TextAlignment::right);
    amountCaption->setNumberOfLines(0);
    uiViewHistory_->addSubview(amountCaption);

    auto amount = ui::make<ui::Label>(ui::Rect{110, 76, 100, 20});
    // The text keeps a leading blank: symbol "$" and amount "10.50" give " $10.50". Without a
    // merchant it is the blank alone.
    std::string amountText = " ";
    if (modelMerchant_)
        amountText += modelMerchant_->data.operation.currency.symbol + modelMerchant_->data.operation.amount;
    amount->setText(amountText);
    amount->setFont(amount->font().withSize(13));
    amount->setTextAlignment(ui::TextAlignment::left);
    amount->setNumberOfLines(0);
    uiViewHistory_->addSubview(amount);

    window->addSubview(uiViewHistory_);
    // The box is a sibling of the backdrop, not its child, so a tap on the box is not a tap on the
    // backdrop that would close it. It has to lie in front, or the backdrop would darken it.
    if (auto parent = uiViewHistoryBack_->superview()) parent->bringSubviewToFront(uiViewHistory_);
}

void PayController::btnShowHistory() {
    const ui::Rect screen = ui::Screen::main().bounds();
    if (auto window = ui::Application::shared().keyWindow()) {
        for (const auto& sheet : window->subviews()) {
            if (sheet->tag() != kResultSheetTag) continue;
            // A result sheet is pushed below the bottom edge, out of the way of the purchase
            // detail; it stays on the window under its tag, so btnGoBack can still remove it.
            sheet->setFrame({0, screen.size.height, screen.size.width, screen.size.height});
            sheet->setBackgroundColor(ui::Color::whiteColor().withAlphaComponent(0.5));
        }
    }
    auto root = view();
    // Ends any text entry first, since an open keyboard would take up the bottom of the screen
    // where the box appears.
    root->endEditing(true);
    const ui::Rect frame = root->frame();
    // The backdrop jumps into place while still transparent; only its darkening and the slide of
    // the box are animated.
    uiViewHistoryBack_->setFrame({0, 0, frame.size.width, frame.size.height});
    // The box ends flush with the bottom: a view 844 points high puts its top at 694.
    const double boxY = root->bounds().size.height - 150;
    auto back = uiViewHistoryBack_;
    auto box = uiViewHistory_;
    ui::View::animate(0.3, [back, box, boxY, screen] {
        back->setBackgroundColor(ui::Color::blackColor().withAlphaComponent(0.7));
        box->setFrame({0, boxY, screen.size.width, 150});
    });
}

void PayController::hideViewBsckgroundHistory() {
    const ui::Rect screen = ui::Screen::main().bounds();
    const ui::Rect frame = view()->frame();
    // Moved aside before the animation starts, so the form can take taps at once while the box is
    // still sliding down.
    uiViewHistoryBack_->setFrame({frame.size.width, 0, frame.size.width, frame.size.height});
    auto back = uiViewHistoryBack_;
    auto box = uiViewHistory_;
    ui::View::animate(0.3, [back, box, screen] {
        back->setBackgroundColor(ui::Color::blackColor().withAlphaComponent(0));
        box->setFrame({0, screen.size.height, screen.size.width, 150});
    });
    if (children().empty()) return;
    // Puts the cursor back in the field that btnShowHistory took it from, if the first page is the
    // card page and has a field recorded.
    auto cards = std::dynamic_pointer_cast<CardsController>(children().front());
    if (cards && cards->whatFieldSelected) cards->whatFieldSelected->becomeFirstResponder();
}

void PayController::btnGoBack() {
    if (auto window = ui::Application::shared().keyWindow()) {
        // The sheet belongs to the window, not to this screen, so it would stay visible after
        // leaving unless removed first.
        removeTaggedWindowViews(window);
    } else {
        foundation::log("PayController: no key window, nothing to remove before leaving");
    }
    // Having a presenter decides the way out: with one the screen is dismissed, and the navigation
    // stack is popped only when there is none.
    if (auto presenting = presentingViewController()) {
        presenting->dismiss(true);
    } else if (auto navigation = navigationController()) {
        navigation->popViewController(true);
    }
}

}  // namespace tarvo
