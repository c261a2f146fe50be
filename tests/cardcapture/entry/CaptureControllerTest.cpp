/*
 * Checks the capture navigation controller from the host's side: creation, option forwarding,
 * status bar, background cover, rotation answers and the search from a responder to its
 * controller. Tests that need it on screen call the fixture's present(), whose callback configures
 * the controller, and then read the controller, the shared application or the fixture's window.
 * Others use create() alone, which leaves the form's view unloaded, so options can still be set.
 * Transitions are stepped with ui.advance(): a check before the advance sees the change under way,
 * a check after it sees the end state.
 */
#include <gtest/gtest.h>

#include "tarvo/cardcapture/CardCaptureException.h"
#include "tarvo/cardcapture/CardCaptureUtilities.h"
#include "tarvo/platform/foundation/Log.h"
#include "tarvo/platform/ui/ImageView.h"
#include "tarvo/platform/ui/NavigationBar.h"
#include "tests/cardcapture/entry/EntryTestSupport.h"

namespace tarvo {
namespace {

using testing::EntryScreenTest;

// A missing delegate is reported by a null result and a log line, not by an exception, so callers
// must test the pointer. Two refused calls give two lines, one per overload.
TEST_F(EntryScreenTest, NoDelegateGivesNoControllerAndOneLine) {
    foundation::LogCapture log;
    EXPECT_EQ(CardCapturePaymentViewController::create(nullptr), nullptr);
    EXPECT_EQ(CardCapturePaymentViewController::create(nullptr, false), nullptr);
    // Asserted, not just expected, because front() below needs a non-empty list.
    ASSERT_EQ(log.lines().size(), 2u);
    EXPECT_EQ(log.lines().front(),
              "Failed to initialize CardCapturePaymentViewController -- no delegate provided");
}

// This factory has no delegate parameter, so it throws instead of returning null. FAIL() is
// reached only if the call returns; any other exception type would pass the handler by and fail
// the test.
TEST_F(EntryScreenTest, TheNavigationInitialiserThrowsWrongInitializer) {
    try {
        CardCapturePaymentViewController::createWithRootViewController(ui::ViewController::create());
        FAIL() << "no exception";
    } catch (const CardCaptureException& e) {
        EXPECT_EQ(e.name(), "Wrong initializer");
        EXPECT_EQ(
            e.reason(),
            "The designated initializer for CardCapturePaymentViewController is -initWithPaymentDelegate:");
    }
}

TEST_F(EntryScreenTest, CreationMakesTheManualFormRootWhateverScanningSays) {
    // The second argument is true here, yet the camera cannot read cards in the test environment
    // and the root is the manual form.
    auto capture = CardCapturePaymentViewController::create(delegate, true);
    ASSERT_NE(capture, nullptr);
    EXPECT_FALSE(CardCaptureUtilities::canReadCardWithCamera());
    EXPECT_TRUE(capture->currentViewControllerIsDataEntry());
    EXPECT_EQ(capture->scannedImageDuration(), 0.1);
    EXPECT_TRUE(capture->shouldStoreStatusBarStyle());
    EXPECT_EQ(capture->paymentDelegate(), delegate);
    auto entry = entryOf(*capture);
    ASSERT_NE(entry, nullptr);
    EXPECT_TRUE(entry->manualEntry);
    // Form and controller share one context object. That is how an option set on the controller
    // after create() still reaches the form, as long as its view has not loaded.
    EXPECT_EQ(entry->context, capture->context());
    EXPECT_FALSE(entry->isViewLoaded());  // options are read when the view loads

    // Old option names reach the same context fields.
    capture->setKeepStatusBarStyle(true);
    EXPECT_TRUE(capture->context()->keepStatusBarStyleForCardCapture);
    capture->setNavigationBarStyle(1);
    EXPECT_EQ(capture->navigationBarStyleForCardCapture(), 1);
    capture->setNavigationBarTintColor(ui::Color::redColor());
    EXPECT_EQ(capture->context()->navigationBarTintColorForCardCapture, ui::Color::redColor());
    EXPECT_EQ(capture->unauthorizedForScanAlert(), nullptr);
}

// A host whose own screen asks for light status-bar content.
class LightHost : public ui::ViewController {
  public:
    ui::StatusBarStyle preferredStatusBarStyle() const override { return ui::StatusBarStyle::lightContent; }
};

TEST_F(EntryScreenTest, StatusBarIsSavedAndRestoredForFullScreenOnly) {
    auto& app = ui::Application::shared();
    // Set before present() so that the host on screen is one that wants light content; that wish
    // decides the style once the capture screen has gone.
    makeHost = [] { return ui::make<LightHost>(); };
    // The order matters. The application remembers its last status bar animation, and the
    // current-context pass expects none, so it has to run before the full-screen pass leaves a
    // fade behind.
    for (auto style : {ui::ModalPresentationStyle::currentContext, ui::ModalPresentationStyle::fullScreen}) {
        SCOPED_TRACE(int(style));
        // The host's style, set once the host is on screen.
        auto capture = present(
            [&app](CardCapturePaymentViewController& p) {
                checkoutOptions(p);
                // Light differs from the default style that full screen switches to, so the checks
                // below can tell a saved style from an applied one.
                app.setStatusBarStyle(ui::StatusBarStyle::lightContent);
            },
            style);
        // Creation leaves this flag true. Once the screen has appeared it is false and the old
        // style is held, in both presentation styles; only the full-screen pass goes on to change
        // the bar.
        EXPECT_FALSE(capture->shouldStoreStatusBarStyle());
        EXPECT_EQ(capture->originalStatusBarStyle(), ui::StatusBarStyle::lightContent);
        if (style == ui::ModalPresentationStyle::fullScreen) {
            EXPECT_EQ(app.statusBarStyle(), ui::StatusBarStyle::defaultStyle);
            EXPECT_TRUE(app.lastStatusBarStyleAnimated());
        } else {
            EXPECT_EQ(app.statusBarStyle(), ui::StatusBarStyle::lightContent);
        }
        host->dismiss(true);
        // Lets the animated dismissal finish before the restored bar is read.
        ui.advance(0.5);
        EXPECT_FALSE(app.isStatusBarHidden());
        if (style == ui::ModalPresentationStyle::fullScreen) {
            // The saved visibility comes back with a fade (the style then follows the screens' wishes).
            EXPECT_EQ(app.lastStatusBarAnimation(), ui::StatusBarAnimation::fade);
        } else {
            // Shown in the host's context, the capture screen never touched the host's bar.
            EXPECT_EQ(app.statusBarStyle(), ui::StatusBarStyle::lightContent);
            EXPECT_EQ(app.lastStatusBarAnimation(), ui::StatusBarAnimation::none);
            EXPECT_FALSE(app.lastStatusBarStyleAnimated());
        }
    }
}

TEST_F(EntryScreenTest, BarStyleAndTintComeFromTheOptions) {
    // The values are read back from the bar itself, which shows that they travel past the context
    // to what is displayed.
    auto capture = present([](CardCapturePaymentViewController& p) {
        p.setNavigationBarStyleForCardCapture(1);
        p.setNavigationBarTintColorForCardCapture(ui::Color::rgba(0.1, 0.2, 0.3));
    });
    EXPECT_EQ(capture->navigationBar().barStyle, 1);
    EXPECT_EQ(capture->navigationBar().barTintColor, ui::Color::rgba(0.1, 0.2, 0.3));
}

TEST_F(EntryScreenTest, SuppressedConfirmationWarnsOfTheFieldsItBlocks) {
    // Must exist before present(), since the warning is logged while the screen is being set up
    // and shown.
    foundation::LogCapture log;
    present([](CardCapturePaymentViewController& p) {
        p.setSuppressScanConfirmation(true);
        p.setCollectPostalCode(true);
    });
    EXPECT_TRUE(log.contains("Warning: suppressScanConfirmation blocks collectCVV/collectPostalCode."));
}

TEST_F(EntryScreenTest, BackgroundCoverIsAddedFadedAndRemovedUnlessDisabled) {
    auto capture = present(checkoutOptions);
    // Leaving the active state puts the cover straight into the window, not into the capture
    // screen's own view, so it spans the full window.
    testing::postApplicationWillResignActive();
    auto cover = capture->obfuscatingView();
    ASSERT_NE(cover, nullptr);
    EXPECT_EQ(cover->superview(), window);
    // The last subview is drawn on top, so being at the back of the list means the cover hides its
    // siblings.
    EXPECT_EQ(window->subviews().back(), cover);
    EXPECT_EQ(cover->frame(), window->bounds());
    testing::postApplicationDidBecomeActive();
    // Alpha is the model value and drops to 0 at once while the visible fade still runs. The cover
    // therefore has to stay in the window until the animation ends.
    EXPECT_EQ(cover->alpha(), 0);
    EXPECT_EQ(cover->superview(), window);  // still fading
    // Longer than the fade, so its completion has run and both the window and the controller have
    // let the cover go.
    ui.advance(0.6);
    EXPECT_EQ(cover->superview(), nullptr);
    EXPECT_EQ(capture->obfuscatingView(), nullptr);

    capture->setDisableBlurWhenBackgrounding(true);
    testing::postApplicationWillResignActive();
    EXPECT_EQ(capture->obfuscatingView(), nullptr);
    // Becoming active again with no cover in place must be tolerated.
    testing::postApplicationDidBecomeActive();
}

TEST_F(EntryScreenTest, RotationAnswersFollowTheCurrentScreenAndTheModalWalk) {
    auto capture = present(checkoutOptions);
    EXPECT_TRUE(capture->shouldAutorotate());
    EXPECT_TRUE(capture->shouldAutorotateToInterfaceOrientation(ui::InterfaceOrientation::landscapeLeft));
    // The mask adds portrait 2, landscape right 8 and landscape left 16, which makes 26; upside
    // down, 4, is left out.
    EXPECT_EQ(capture->supportedInterfaceOrientations(), 26u);
    EXPECT_FALSE(capture->isBeingPresentedModally());

    // With the flag off the controller answers as for a screen other than the form: portrait only,
    // mask 2, and no automatic rotation.
    capture->setCurrentViewControllerIsDataEntry(false);
    EXPECT_FALSE(capture->shouldAutorotate());
    EXPECT_TRUE(capture->shouldAutorotateToInterfaceOrientation(ui::InterfaceOrientation::portrait));
    EXPECT_FALSE(capture->shouldAutorotateToInterfaceOrientation(ui::InterfaceOrientation::landscapeLeft));
    EXPECT_EQ(capture->supportedInterfaceOrientations(), 2u);

    // Shown as a sheet (here: from a screen that is itself a page sheet) it may turn every way.
    host->dismiss(false);
    // The first capture screen has to be gone before the host can present the sheet.
    ui.advance(0.1);
    auto sheet = ui::ViewController::create();
    sheet->modalPresentationStyle = ui::ModalPresentationStyle::pageSheet;
    host->present(sheet, false);
    ui.advance(0.1);
    auto modal = CardCapturePaymentViewController::create(delegate);
    // The controller's own style is not a sheet style, so a true answer from
    // isBeingPresentedModally() below has to come from walking up to the presenting page sheet.
    modal->modalPresentationStyle = ui::ModalPresentationStyle::currentContext;
    sheet->present(modal, false);
    ui.advance(0.1);
    // The same flag limited the first controller to portrait. Here the sheet outweighs it and the
    // mask is 2 + 4 + 8 + 16 = 30.
    modal->setCurrentViewControllerIsDataEntry(false);
    EXPECT_TRUE(modal->isBeingPresentedModally());
    EXPECT_TRUE(modal->shouldAutorotate());
    EXPECT_EQ(modal->supportedInterfaceOrientations(), 30u);
    EXPECT_TRUE(modal->shouldAutorotateToInterfaceOrientation(ui::InterfaceOrientation::landscapeRight));
}

TEST_F(EntryScreenTest, OverlayOrientationsFromTheOptionTheAppDelegateOrTheHostList) {
    auto capture = CardCapturePaymentViewController::create(delegate);
    EXPECT_TRUE(capture->allowFreelyRotatingCardGuide());
    // Free rotation offers 30, but the result is cut down to what the controller itself supports:
    // 30 & 26 = 26.
    EXPECT_EQ(capture->supportedOverlayOrientationsMask(), 30u & 26u);
    capture->setAllowFreelyRotatingCardGuide(false);
    // With the option off the application's answer is used instead. It gives 2 | 4 = 6, and 6 & 26
    // = 2, so upside down drops out.
    ui::Application::shared().supportedInterfaceOrientationsForWindow =
        [](const std::shared_ptr<ui::Window>&) { return std::uint32_t{2 | 4}; };
    EXPECT_EQ(capture->supportedOverlayOrientationsMask(), 2u);

    using Names = std::optional<std::vector<std::string>>;
    // No list and an empty list both mean no restriction and give 30. Otherwise the named bits are
    // added: 2 + 16 = 18 and 8 + 4 = 12 below.
    EXPECT_EQ(CardCapturePaymentViewController::orientationMaskForSupportedOrientations(std::nullopt), 30u);
    EXPECT_EQ(CardCapturePaymentViewController::orientationMaskForSupportedOrientations(
                  Names{std::vector<std::string>{}}),
              30u);
    EXPECT_EQ(CardCapturePaymentViewController::orientationMaskForSupportedOrientations(
                  Names{{"UIInterfaceOrientationPortrait", "UIInterfaceOrientationLandscapeLeft"}}),
              18u);
    EXPECT_EQ(CardCapturePaymentViewController::orientationMaskForSupportedOrientations(Names{
                  {"UIInterfaceOrientationLandscapeRight", "UIInterfaceOrientationPortraitUpsideDown"}}),
              12u);
}

TEST_F(EntryScreenTest, DescriptionListsTheOptionsThatAreOn) {
    auto capture = CardCapturePaymentViewController::create(delegate);
    capture->setAllowFreelyRotatingCardGuide(false);
    capture->setScanExpiry(false);
    capture->setDetectionMode(0);
    // The controller does not keep its delegate alive, so releasing it here makes the text read
    // (null).
    delegate.reset();
    // Options that are on are joined with "; ", and the detection word follows the last one
    // directly. Mode 0 reads DetectNumber, 1 reads DetectImage, and 7 falls through to DetectAuto.
    EXPECT_EQ(capture->description(), "{delegate: (null); ; collectExpiry; collectCVVDetectNumber}");
    capture->setCollectExpiry(false);
    capture->setCollectCVV(false);
    capture->setHideCardCaptureLogo(true);
    capture->setDetectionMode(1);
    EXPECT_EQ(capture->description(), "{delegate: (null); ; hideCardCaptureLogoDetectImage}");
    capture->setDetectionMode(7);
    EXPECT_EQ(capture->description(), "{delegate: (null); ; hideCardCaptureLogoDetectAuto}");
}

TEST_F(EntryScreenTest, TheResponderWalkFindsTheEnclosingCaptureController) {
    auto capture = present(checkoutOptions);
    auto entry = entryOf(*capture);
    using R = ui::Responder;
    // The search climbs from the field through its enclosing views and controllers. The casts give
    // the responder the base pointer type it is built from.
    EXPECT_EQ(CardCapturePaymentViewController::cardCapturePaymentViewControllerForResponder(
                  R{std::static_pointer_cast<ui::View>(entry->numberTextField)}),
              capture);
    // The starting object counts too, so a capture controller finds itself.
    EXPECT_EQ(CardCapturePaymentViewController::cardCapturePaymentViewControllerForResponder(
                  R{std::static_pointer_cast<ui::ViewController>(capture)}),
              capture);
    // The host's view lies outside the capture screen. The search goes upwards and does not look
    // into what the host presents, so it ends with null.
    EXPECT_EQ(CardCapturePaymentViewController::cardCapturePaymentViewControllerForResponder(R{host->view()}),
              nullptr);
    EXPECT_EQ(CardCapturePaymentViewController::cardCapturePaymentViewControllerForResponder(std::nullopt),
              nullptr);
}

}  // namespace
}  // namespace tarvo
