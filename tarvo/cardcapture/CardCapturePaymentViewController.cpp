/*
 * Builds the card entry screen and manages what surrounds the form while it is shown. create makes
 * one context, hands it to both the form and the controller, and the option accessors read and
 * write that context. The first viewWillAppear records the host's status bar before altering it,
 * and viewWillDisappear puts it back for full-screen presentation. viewDidAppear registers for
 * activity notifications, which add and fade out the blurred cover. The rotation answers depend on
 * whether the form is current and on how the controller is presented.
 */
#include "tarvo/cardcapture/CardCapturePaymentViewController.h"

#include <cstdio>
#include <sstream>

#include "tarvo/cardcapture/CardCaptureDataEntryViewController.h"
#include "tarvo/cardcapture/CardCaptureException.h"
#include "tarvo/cardcapture/CardCaptureLinkerFlagTest.h"
#include "tarvo/cardcapture/CardCaptureMacros.h"
#include "tarvo/cardcapture/CardCaptureUtilities.h"
#include "tarvo/platform/foundation/HostSettings.h"
#include "tarvo/platform/foundation/Log.h"
#include "tarvo/platform/foundation/NotificationCenter.h"
#include "tarvo/platform/ui/ImageView.h"
#include "tarvo/platform/ui/Window.h"

namespace tarvo {

// ---- Creation

std::shared_ptr<CardCapturePaymentViewController> CardCapturePaymentViewController::create(
    const std::shared_ptr<CardCapturePaymentViewControllerDelegate>& paymentDelegate) {
    return create(paymentDelegate, true);
}

std::shared_ptr<CardCapturePaymentViewController> CardCapturePaymentViewController::create(
    const std::shared_ptr<CardCapturePaymentViewControllerDelegate>& paymentDelegate, bool scanningEnabled) {
    // The library's registrations must have been linked into the host.
    if (!testForObjCLinkerFlag()) {
        // This check comes before the delegate check, so a host without the registrations gets the
        // exception even when it passes no delegate.
        throw CardCaptureException("CardCapture-IncompleteIntegration",
                                   "Please add -ObjC to 'Other Linker Flags' in your project settings. (the "
                                   "card-capture registration "
                                   "did not run)");
    }
    // The caller gets a null pointer here, not an exception, and has to test for it before
    // presenting.
    if (!paymentDelegate) {
        foundation::log("Failed to initialize CardCapturePaymentViewController -- no delegate provided");
        return nullptr;
    }
    // The form and the controller receive the same context, so an option set through the
    // controller after creation changes the object the form was given.
    auto context = std::make_shared<CardCaptureContext>();
    auto root = viewControllerWithScanningEnabled(scanningEnabled, context);
    return ui::make<CardCapturePaymentViewController>(std::move(root), std::move(context), paymentDelegate);
}

std::shared_ptr<CardCapturePaymentViewController>
CardCapturePaymentViewController::createWithRootViewController(
    const std::shared_ptr<ui::ViewController>& /*rootViewController*/) {
    throw CardCaptureException("Wrong initializer",
                               "The designated initializer for CardCapturePaymentViewController is "
                               "-initWithPaymentDelegate:");
}

CardCapturePaymentViewController::CardCapturePaymentViewController(
    std::shared_ptr<ui::ViewController> root, std::shared_ptr<CardCaptureContext> context,
    const std::shared_ptr<CardCapturePaymentViewControllerDelegate>& delegate)
    : ui::NavigationController(root), paymentDelegate_(delegate), context_(std::move(context)) {
    // Written during construction, so a host that wants another duration must set it after create
    // returns.
    context_->setScannedImageDuration(0.1);
    // Decided from the root's actual type. The root made by create is the data entry form, so this
    // starts true there; another kind of root would start with the stricter rotation rules.
    currentViewControllerIsDataEntry_ =
        std::dynamic_pointer_cast<CardCaptureDataEntryViewController>(root) != nullptr;
    initialOrientation_ = ui::Application::shared().statusBarOrientation();
    shouldStoreStatusBarStyle_ = true;
}

CardCapturePaymentViewController::~CardCapturePaymentViewController() {
    // Ends the registrations made in viewDidAppear. Disappearing does not remove them, so they
    // last from the first appearance until destruction.
    foundation::NotificationCenter::defaultCenter().removeObserver(this);
}

std::shared_ptr<ui::ViewController> CardCapturePaymentViewController::viewControllerWithScanningEnabled(
    bool /*scanningEnabled*/, const std::shared_ptr<CardCaptureContext>& context) {
    // Without a camera the form is the root whatever was asked.
    auto entry =
        CardCaptureDataEntryViewController::create(context, ui::Application::shared().isStatusBarHidden());
    entry->manualEntry = true;
    return entry;
}

std::shared_ptr<CardCapturePaymentViewController>
CardCapturePaymentViewController::cardCapturePaymentViewControllerForResponder(
    const std::optional<ui::Responder>& responder) {
    // Climbs from the responder itself through nextResponder. Views and other kinds of controller
    // are stepped over, and an absent responder or the end of the chain gives null.
    std::optional<ui::Responder> current = responder;
    while (current) {
        if (const auto* controller = std::get_if<std::shared_ptr<ui::ViewController>>(&*current)) {
            if (auto capture = std::dynamic_pointer_cast<CardCapturePaymentViewController>(*controller))
                return capture;
        }
        current = ui::nextResponder(*current);
    }
    return nullptr;
}

// ---- Appearance

void CardCapturePaymentViewController::viewWillAppear(bool animated) {
    auto& app = ui::Application::shared();
    // Has to run before the style is changed below, or the values restored later would be this
    // screen's own. The flag is cleared after the first pass, so later appearances keep the first
    // record.
    if (shouldStoreStatusBarStyle_) {
        originalStatusBarStyle_ = app.statusBarStyle();
        statusBarWasOriginallyHidden_ = app.isStatusBarHidden();
        shouldStoreStatusBarStyle_ = false;
    }
    navigationBar().barStyle = navigationBarStyleForCardCapture();
    // On modern systems the bar's background takes its colour from barTintColor; on older ones the
    // tint colour itself colours the bar.
    if (CardCaptureMacros::modernSystem()) {
        navigationBar().barTintColor = navigationBarTintColorForCardCapture();
    } else {
        navigationBar().setTintColor(navigationBarTintColorForCardCapture());
    }
    ui::NavigationController::viewWillAppear(animated);
    // A sheet leaves the host's status bar in view, so the style is touched only for full-screen
    // presentation and only when the host has not asked to keep its own.
    if (modalPresentationStyle == ui::ModalPresentationStyle::fullScreen &&
        !keepStatusBarStyleForCardCapture()) {
        app.setStatusBarStyle(CardCaptureMacros::modernSystem() ? ui::StatusBarStyle::defaultStyle
                                                                : ui::StatusBarStyle::lightContent,
                              animated);
    }
    if (suppressScanConfirmation() &&
        (collectExpiry() || collectCVV() || collectPostalCode() || collectCardholderName())) {
        std::string blocked;
        // Joins the names of the options that are on with slashes: CVV and postal code together
        // give "collectCVV/collectPostalCode".
        auto add = [&blocked](bool on, const char* name) {
            if (!on) return;
            if (!blocked.empty()) blocked += "/";
            blocked += name;
        };
        add(collectCVV(), "collectCVV");
        add(collectPostalCode(), "collectPostalCode");
        add(collectCardholderName(), "collectCardholderName");
        foundation::log("Warning: suppressScanConfirmation blocks " + blocked + ".");
    }
}

void CardCapturePaymentViewController::viewDidAppear(bool animated) {
    ui::NavigationController::viewDidAppear(animated);
    // The screen can appear more than once. Without this flag each return would register both
    // handlers again, and one notification would run them several times.
    if (hasAddedObservers_) return;
    // shared_from_this needs a shared pointer that already owns the object, so this could not be
    // done in the constructor.
    auto self = std::static_pointer_cast<CardCapturePaymentViewController>(shared_from_this());
    auto& center = foundation::NotificationCenter::defaultCenter();
    resignObserver_ =
        center.addObserver(self, &CardCapturePaymentViewController::didReceiveBackgroundingNotification,
                           ui::kApplicationWillResignActiveNotification);
    activeObserver_ =
        center.addObserver(self, &CardCapturePaymentViewController::didReceiveForegroundingNotification,
                           ui::kApplicationDidBecomeActiveNotification);
    hasAddedObservers_ = true;
}

void CardCapturePaymentViewController::viewWillDisappear(bool animated) {
    ui::NavigationController::viewWillDisappear(animated);
    // Mirrors the full-screen condition in viewWillAppear. The values restored are those recorded
    // there, so that method must have run first.
    if (modalPresentationStyle != ui::ModalPresentationStyle::fullScreen) return;
    auto& app = ui::Application::shared();
    app.setStatusBarStyle(originalStatusBarStyle_, animated);
    app.setStatusBarHidden(statusBarWasOriginallyHidden_, ui::StatusBarAnimation::fade);
    if (CardCaptureMacros::modernSystem()) setNeedsStatusBarAppearanceUpdate();
}

// ---- Privacy cover while in the background

void CardCapturePaymentViewController::didReceiveBackgroundingNotification() {
    if (disableBlurWhenBackgrounding()) return;
    auto window = ui::Application::shared().keyWindow();
    if (!window) return;
    // Only one cover is remembered, so an earlier one must leave the window before its pointer is
    // overwritten; otherwise nothing here could remove it. Removing it first also keeps it out of
    // the new snapshot.
    if (obfuscatingView_) obfuscatingView_->removeFromSuperview();
    obfuscatingView_ = CardCaptureUtilities::blurredScreenImageView();
    if (obfuscatingView_) window->addSubview(obfuscatingView_);
}

void CardCapturePaymentViewController::didReceiveForegroundingNotification() {
    if (disableBlurWhenBackgrounding() || !obfuscatingView_) return;
    // The animation's completion holds the controller weakly, so a fade in progress does not
    // prolong its life. The cover is captured strongly because it must still be removed from the
    // window if the controller has gone.
    std::weak_ptr<CardCapturePaymentViewController> weak =
        std::static_pointer_cast<CardCapturePaymentViewController>(shared_from_this());
    auto cover = obfuscatingView_;
    ui::View::animate(
        0.5, [cover] { cover->setAlpha(0); },
        [weak, cover](bool) {
            cover->removeFromSuperview();
            // The application may resign again during the half-second fade and install a new
            // cover. Comparing pointers makes the old fade clear the member only if it still names
            // its own cover.
            if (auto self = weak.lock(); self && self->obfuscatingView_ == cover)
                self->obfuscatingView_ = nullptr;
        });
}

// ---- Rotation

bool CardCapturePaymentViewController::shouldAutorotateToInterfaceOrientation(
    ui::InterfaceOrientation orientation) const {
    // The form may turn to any orientation. Any other current screen is held to portrait unless it
    // is shown in a sheet.
    if (currentViewControllerIsDataEntry_) return true;
    return orientation == ui::InterfaceOrientation::portrait || isBeingPresentedModally();
}

bool CardCapturePaymentViewController::shouldAutorotate() const {
    return currentViewControllerIsDataEntry_ || isBeingPresentedModally();
}

std::uint32_t CardCapturePaymentViewController::supportedInterfaceOrientations() const {
    // Follows the same split as shouldAutorotate: the form takes the navigation controller's
    // answer, and other screens get all orientations in a sheet or portrait alone.
    if (currentViewControllerIsDataEntry_) return ui::NavigationController::supportedInterfaceOrientations();
    return isBeingPresentedModally() ? InterfaceOrientationMaskAll : InterfaceOrientationMaskPortrait;
}

bool CardCapturePaymentViewController::isBeingPresentedModally() const {
    // The const method yields a pointer to const, while the walk needs the type that
    // presentingViewController and parent return.
    auto controller = std::const_pointer_cast<ui::ViewController>(shared_from_this());
    while (controller) {
        if (controller->modalPresentationStyle == ui::ModalPresentationStyle::formSheet ||
            controller->modalPresentationStyle == ui::ModalPresentationStyle::pageSheet)
            return true;
        // The presenter is preferred and the parent is used only when there is none. A full-screen
        // controller presented from inside a form sheet therefore still counts as modal. The walk
        // ends with false when neither exists.
        auto presenting = controller->presentingViewController();
        controller = presenting ? presenting : controller->parent();
    }
    return false;
}

std::uint32_t CardCapturePaymentViewController::orientationMaskForSupportedOrientations(
    const std::optional<std::vector<std::string>>& names) {
    if (!names || names->empty()) return InterfaceOrientationMaskAll;
    // Each known name adds its bit: Portrait (2) and LandscapeLeft (16) give 18. Repeats change
    // nothing and unknown names are ignored, so a non-empty list with no known name gives 0, not
    // the full mask.
    std::uint32_t mask = 0;
    for (const auto& name : *names) {
        if (name == "UIInterfaceOrientationPortrait") mask |= InterfaceOrientationMaskPortrait;
        if (name == "UIInterfaceOrientationLandscapeLeft") mask |= InterfaceOrientationMaskLandscapeLeft;
        if (name == "UIInterfaceOrientationLandscapeRight") mask |= InterfaceOrientationMaskLandscapeRight;
        if (name == "UIInterfaceOrientationPortraitUpsideDown")
            mask |= InterfaceOrientationMaskPortraitUpsideDown;
    }
    return mask;
}

std::uint32_t CardCapturePaymentViewController::supportedOverlayOrientationsMask() const {
    std::uint32_t mask = InterfaceOrientationMaskAll;
    if (!allowFreelyRotatingCardGuide()) {
        auto& app = ui::Application::shared();
        // A host callback takes precedence over the settings list and is asked on each call.
        // viewIfLoaded avoids loading the view just for this question; without a view the callback
        // receives a null window.
        if (app.supportedInterfaceOrientationsForWindow) {
            auto root = viewIfLoaded();
            mask = app.supportedInterfaceOrientationsForWindow(root ? root->window() : nullptr);
        } else {
            // The host's list is read once per process.
            static const std::uint32_t hostMask = [] {
                // Stays unset when the setting is missing or not an array. An array without
                // strings gives an empty list; both cases end as the full mask.
                std::optional<std::vector<std::string>> names;
                if (auto value = foundation::HostSettings::value("UISupportedInterfaceOrientations");
                    value && value->is_array()) {
                    names.emplace();
                    for (const auto& item : *value)
                        if (item.is_string()) names->push_back(item.get<std::string>());
                }
                return orientationMaskForSupportedOrientations(names);
            }();
            mask = hostMask;
        }
    }
    // The host's mask can only narrow the navigation controller's: 18 against a base of 2 leaves
    // 2. The base version is called explicitly, so this class's own override plays no part.
    return mask & ui::NavigationController::supportedInterfaceOrientations();
}

// ---- Description

std::string CardCapturePaymentViewController::description() const {
    std::string delegateText = "(null)";
    // The weak reference is locked once and held while the address is printed; a delegate that has
    // been destroyed reads as "(null)".
    if (auto delegate = paymentDelegate()) {
        char address[32];
        std::snprintf(address, sizeof address, "%p", static_cast<const void*>(delegate.get()));
        delegateText = std::string("<CardCapturePaymentViewControllerDelegate: ") + address + ">";
    }
    // An option that is off contributes an empty string, so the single expression below can list
    // every option without branching.
    const auto piece = [](bool on, const char* text) { return on ? std::string(text) : std::string(); };
    std::string detection;
    switch (detectionMode()) {
        case 0:
            detection = "DetectNumber";
            break;
        case 1:
            detection = "DetectImage";
            break;
        // Any mode other than 0 and 1 is reported as automatic.
        default:
            detection = "DetectAuto";
            break;
    }
    return "{delegate: " + delegateText + "; " +
           piece(keepStatusBarStyleForCardCapture(), "; keepStatusBarStyleForCardCapture") +
           piece(disableBlurWhenBackgrounding(), "; disableBlurWhenBackgrounding") +
           piece(suppressScanConfirmation(), "; suppressScanConfirmation") +
           piece(suppressScannedCardImage(), "; suppressScannedCardImage") +
           piece(maskManualEntryDigits(), "; maskManualEntryDigits") +
           piece(collectExpiry(), "; collectExpiry") + piece(collectCVV(), "; collectCVV") +
           piece(collectPostalCode(), "; collectPostalCode") +
           piece(collectCardholderName(), "; collectCardholderName") +
           piece(restrictPostalCodeToNumericOnly(), "; restrictPostalCodeToNumericOnly") +
           piece(scanExpiry(), "; scanExpiry") + piece(useCardCaptureLogo(), "; useCardCaptureLogo") +
           piece(disableManualEntryButtons(), "; disableManualEntryButtons") +
           piece(allowFreelyRotatingCardGuide(), "; allowFreelyRotatingCardGuide") +
           piece(hideCardCaptureLogo(), "; hideCardCaptureLogo") + detection + "}";
}

}  // namespace tarvo
