#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "tarvo/cardcapture/CardCaptureContext.h"
#include "tarvo/cardcapture/CardCaptureCreditCardInfo.h"
#include "tarvo/platform/ui/Application.h"
#include "tarvo/platform/ui/Color.h"
#include "tarvo/platform/ui/NavigationController.h"
#include "tarvo/platform/ui/Responder.h"

namespace tarvo::ui {
class AlertController;
class ImageView;
}  // namespace tarvo::ui

namespace tarvo {

class CardCapturePaymentViewController;

// Receives the result of a card capture, on the main thread. The capture screen never dismisses itself:
// the delegate dismisses it in both callbacks.
class CardCapturePaymentViewControllerDelegate {
  public:
    virtual ~CardCapturePaymentViewControllerDelegate() = default;
    // The user tapped Cancel.
    virtual void userDidCancelPaymentViewController(
        const std::shared_ptr<CardCapturePaymentViewController>& paymentViewController) = 0;
    // The user tapped Done; `cardInfo` is the entry screen's own record.
    virtual void userDidProvideCreditCardInfo(
        const CardCaptureCreditCardInfo& cardInfo,
        const std::shared_ptr<CardCapturePaymentViewController>& paymentViewController) = 0;
};

// Interface-orientation masks, as the platform spells them.
enum InterfaceOrientationMask : std::uint32_t {
    InterfaceOrientationMaskPortrait = 1u << 1,
    InterfaceOrientationMaskPortraitUpsideDown = 1u << 2,
    InterfaceOrientationMaskLandscapeRight = 1u << 3,
    InterfaceOrientationMaskLandscapeLeft = 1u << 4,
    InterfaceOrientationMaskAll = 30,
};

// The screen a host presents to obtain a card: a navigation controller whose root is the manual entry
// form. It carries the options, holds the delegate weakly, saves and restores the status bar around its
// appearance, answers which orientations are allowed and covers the window with a blurred snapshot
// while the application is in the background. There is no camera here: the root is always the form.
class CardCapturePaymentViewController : public ui::NavigationController {
  public:
    // Without a delegate: none, and one log line.
    static std::shared_ptr<CardCapturePaymentViewController> create(
        const std::shared_ptr<CardCapturePaymentViewControllerDelegate>& paymentDelegate);
    // `scanningEnabled` is not consulted: the root is the manual entry form either way.
    static std::shared_ptr<CardCapturePaymentViewController> create(
        const std::shared_ptr<CardCapturePaymentViewControllerDelegate>& paymentDelegate,
        bool scanningEnabled);
    // The navigation controller's own initialiser must not be used: throws "Wrong initializer".
    [[noreturn]] static std::shared_ptr<CardCapturePaymentViewController> createWithRootViewController(
        const std::shared_ptr<ui::ViewController>& rootViewController);

    // The root screen: the manual entry form, made with the context and the application's current
    // status-bar-hidden state, in manual-entry mode.
    static std::shared_ptr<ui::ViewController> viewControllerWithScanningEnabled(
        bool scanningEnabled, const std::shared_ptr<CardCaptureContext>& context);
    // The nearest capture controller on the responder chain starting with the responder itself.
    static std::shared_ptr<CardCapturePaymentViewController> cardCapturePaymentViewControllerForResponder(
        const std::optional<ui::Responder>& responder);

    // Use `create`; public for the platform's factory only.
    CardCapturePaymentViewController(
        std::shared_ptr<ui::ViewController> root, std::shared_ptr<CardCaptureContext> context,
        const std::shared_ptr<CardCapturePaymentViewControllerDelegate>& delegate);
    ~CardCapturePaymentViewController() override;

    std::shared_ptr<CardCapturePaymentViewControllerDelegate> paymentDelegate() const {
        return paymentDelegate_.lock();
    }
    void setPaymentDelegate(const std::shared_ptr<CardCapturePaymentViewControllerDelegate>& delegate) {
        paymentDelegate_ = delegate;
    }
    const std::shared_ptr<CardCaptureContext>& context() const { return context_; }

    // ---- Options: read and written straight through to the context.
    std::optional<std::string> languageOrLocale() const { return context_->languageOrLocale(); }
    void setLanguageOrLocale(std::optional<std::string> language) {
        context_->setLanguageOrLocale(std::move(language));
    }
    bool keepStatusBarStyleForCardCapture() const { return context_->keepStatusBarStyleForCardCapture; }
    void setKeepStatusBarStyleForCardCapture(bool keep) { context_->keepStatusBarStyleForCardCapture = keep; }
    long navigationBarStyleForCardCapture() const { return context_->navigationBarStyleForCardCapture; }
    void setNavigationBarStyleForCardCapture(long style) {
        context_->navigationBarStyleForCardCapture = style;
    }
    std::optional<ui::Color> navigationBarTintColorForCardCapture() const {
        return context_->navigationBarTintColorForCardCapture;
    }
    void setNavigationBarTintColorForCardCapture(std::optional<ui::Color> color) {
        context_->navigationBarTintColorForCardCapture = color;
    }
    // The older names of the three above.
    bool keepStatusBarStyle() const { return keepStatusBarStyleForCardCapture(); }
    void setKeepStatusBarStyle(bool keep) { setKeepStatusBarStyleForCardCapture(keep); }
    long navigationBarStyle() const { return navigationBarStyleForCardCapture(); }
    void setNavigationBarStyle(long style) { setNavigationBarStyleForCardCapture(style); }
    std::optional<ui::Color> navigationBarTintColor() const { return navigationBarTintColorForCardCapture(); }
    void setNavigationBarTintColor(std::optional<ui::Color> color) {
        setNavigationBarTintColorForCardCapture(color);
    }

    bool disableBlurWhenBackgrounding() const { return context_->disableBlurWhenBackgrounding; }
    void setDisableBlurWhenBackgrounding(bool disable) { context_->disableBlurWhenBackgrounding = disable; }
    bool collectCVV() const { return context_->collectCVV; }
    void setCollectCVV(bool collect) { context_->collectCVV = collect; }
    bool collectPostalCode() const { return context_->collectPostalCode; }
    void setCollectPostalCode(bool collect) { context_->collectPostalCode = collect; }
    bool restrictPostalCodeToNumericOnly() const { return context_->restrictPostalCodeToNumericOnly; }
    void setRestrictPostalCodeToNumericOnly(bool restrict) {
        context_->restrictPostalCodeToNumericOnly = restrict;
    }
    bool collectCardholderName() const { return context_->collectCardholderName; }
    void setCollectCardholderName(bool collect) { context_->collectCardholderName = collect; }
    bool collectExpiry() const { return context_->collectExpiry; }
    void setCollectExpiry(bool collect) { context_->collectExpiry = collect; }
    bool scanExpiry() const { return context_->scanExpiry(); }
    void setScanExpiry(bool scan) { context_->setScanExpiry(scan); }
    bool useCardCaptureLogo() const { return context_->useCardCaptureLogo(); }
    void setUseCardCaptureLogo(bool use) { context_->setUseCardCaptureLogo(use); }
    bool disableManualEntryButtons() const { return context_->disableManualEntryButtons; }
    void setDisableManualEntryButtons(bool disable) { context_->disableManualEntryButtons = disable; }
    std::optional<ui::Color> guideColor() const { return context_->guideColor(); }
    void setGuideColor(std::optional<ui::Color> color) { context_->setGuideColor(color); }
    bool suppressScanConfirmation() const { return context_->suppressScanConfirmation; }
    void setSuppressScanConfirmation(bool suppress) { context_->suppressScanConfirmation = suppress; }
    bool suppressScannedCardImage() const { return context_->suppressScannedCardImage; }
    void setSuppressScannedCardImage(bool suppress) { context_->suppressScannedCardImage = suppress; }
    bool maskManualEntryDigits() const { return context_->maskManualEntryDigits; }
    void setMaskManualEntryDigits(bool mask) { context_->maskManualEntryDigits = mask; }
    double scannedImageDuration() const { return context_->scannedImageDuration(); }
    void setScannedImageDuration(double seconds) { context_->setScannedImageDuration(seconds); }
    bool allowFreelyRotatingCardGuide() const { return context_->allowFreelyRotatingCardGuide(); }
    void setAllowFreelyRotatingCardGuide(bool allow) { context_->setAllowFreelyRotatingCardGuide(allow); }
    std::shared_ptr<CardCaptureAnalytics> scanReport() const { return context_->scanReport(); }
    std::optional<std::string> scanInstructions() const { return context_->scanInstructions(); }
    void setScanInstructions(std::optional<std::string> text) {
        context_->setScanInstructions(std::move(text));
    }
    bool hideCardCaptureLogo() const { return context_->hideCardCaptureLogo(); }
    void setHideCardCaptureLogo(bool hide) { context_->setHideCardCaptureLogo(hide); }
    std::shared_ptr<ui::View> scanOverlayView() const { return context_->scanOverlayView(); }
    void setScanOverlayView(std::shared_ptr<ui::View> view) { context_->setScanOverlayView(std::move(view)); }
    long detectionMode() const { return context_->detectionMode(); }
    void setDetectionMode(long mode) { context_->setDetectionMode(mode); }

    // ---- State
    bool currentViewControllerIsDataEntry() const { return currentViewControllerIsDataEntry_; }
    void setCurrentViewControllerIsDataEntry(bool isDataEntry) {
        currentViewControllerIsDataEntry_ = isDataEntry;
    }
    ui::InterfaceOrientation initialInterfaceOrientationForViewcontroller() const {
        return initialOrientation_;
    }
    void setInitialInterfaceOrientationForViewcontroller(ui::InterfaceOrientation orientation) {
        initialOrientation_ = orientation;
    }
    bool shouldStoreStatusBarStyle() const { return shouldStoreStatusBarStyle_; }
    ui::StatusBarStyle originalStatusBarStyle() const { return originalStatusBarStyle_; }
    bool statusBarWasOriginallyHidden() const { return statusBarWasOriginallyHidden_; }
    bool hasAddedObservers() const { return hasAddedObservers_; }
    // The blurred snapshot on the key window while the application is in the background.
    std::shared_ptr<ui::ImageView> obfuscatingView() const { return obfuscatingView_; }
    // The camera-permission alert; never made where there is no camera.
    std::shared_ptr<ui::AlertController> unauthorizedForScanAlert() const {
        return unauthorizedForScanAlert_;
    }

    // ---- Rotation and presentation
    bool shouldAutorotateToInterfaceOrientation(ui::InterfaceOrientation orientation) const;
    bool shouldAutorotate() const override;
    std::uint32_t supportedInterfaceOrientations() const override;
    // Whether this controller or one it lies in is shown as a form sheet or page sheet.
    bool isBeingPresentedModally() const;
    // The orientations a card guide may take (no caller here).
    std::uint32_t supportedOverlayOrientationsMask() const;
    bool disablesAutomaticKeyboardDismissal() const { return false; }

    // "{delegate: ...; <options that are on>DetectNumber}".
    std::string description() const;

    // ---- Platform overrides
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

    // ---- Application activity
    void didReceiveBackgroundingNotification();
    void didReceiveForegroundingNotification();

    // The mask a list of the host's "UISupportedInterfaceOrientations" gives (30 when missing or empty).
    static std::uint32_t orientationMaskForSupportedOrientations(
        const std::optional<std::vector<std::string>>& names);

  private:
    std::weak_ptr<CardCapturePaymentViewControllerDelegate> paymentDelegate_;
    std::shared_ptr<CardCaptureContext> context_;
    bool currentViewControllerIsDataEntry_ = true;
    ui::InterfaceOrientation initialOrientation_ = ui::InterfaceOrientation::portrait;
    bool shouldStoreStatusBarStyle_ = true;
    ui::StatusBarStyle originalStatusBarStyle_ = ui::StatusBarStyle::defaultStyle;
    bool statusBarWasOriginallyHidden_ = false;
    bool hasAddedObservers_ = false;
    std::shared_ptr<ui::ImageView> obfuscatingView_;
    std::shared_ptr<ui::AlertController> unauthorizedForScanAlert_;
    std::uint64_t resignObserver_ = 0;
    std::uint64_t activeObserver_ = 0;
};

}  // namespace tarvo
