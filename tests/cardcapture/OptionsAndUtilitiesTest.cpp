/*
 * Covers the option object and its config, the version text, the camera answer, the system
 * version, the host's settings file and the screen snapshot. Several of these keep state for the
 * whole process, such as the settings path, the current device and the remembered major version,
 * so the cases set that state before the first call and put back what they changed. The context is
 * a front for its config: options set through its setters are read back from the config, while the
 * rest are plain members.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <thread>
#include <vector>

#include "tarvo/cardcapture/CardCaptureContext.h"
#include "tarvo/cardcapture/CardCaptureLinkerFlagTest.h"
#include "tarvo/cardcapture/CardCaptureMacros.h"
#include "tarvo/cardcapture/CardCaptureUtilities.h"
#include "tarvo/platform/foundation/HostSettings.h"
#include "tarvo/platform/foundation/Log.h"
#include "tarvo/platform/ui/Device.h"
#include "tarvo/platform/ui/Image.h"
#include "tarvo/platform/ui/ImageView.h"
#include "tarvo/platform/ui/Label.h"
#include "tarvo/platform/ui/Screen.h"
#include "tarvo/platform/ui/View.h"
#include "tarvo/platform/ui/Window.h"
#include "tests/support/ui/UiTestScope.h"

namespace tarvo {
namespace {

TEST(CardCaptureContextTest, DefaultsAndForwardingToTheConfig) {
    // Held by a shared pointer because a scan report keeps a weak reference to its context.
    auto context = std::make_shared<CardCaptureContext>();
    EXPECT_TRUE(context->collectCVV);
    EXPECT_TRUE(context->collectExpiry);
    // The braces copy the current values, so this checks the defaults only and is unaffected by
    // the changes further down.
    for (bool flag :
         {context->collectPostalCode, context->restrictPostalCodeToNumericOnly,
          context->collectCardholderName, context->disableManualEntryButtons,
          context->keepStatusBarStyleForCardCapture, context->disableBlurWhenBackgrounding,
          context->suppressScanConfirmation, context->suppressScannedCardImage,
          context->maskManualEntryDigits, context->useCardCaptureLogo(), context->hideCardCaptureLogo()})
        EXPECT_FALSE(flag);
    EXPECT_TRUE(context->allowFreelyRotatingCardGuide());
    EXPECT_TRUE(context->scanExpiry());
    EXPECT_EQ(context->navigationBarStyleForCardCapture, 0);
    EXPECT_FALSE(context->navigationBarTintColorForCardCapture);
    EXPECT_FALSE(context->languageOrLocale());
    EXPECT_FALSE(context->guideColor());
    EXPECT_EQ(context->scannedImageDuration(), 0);
    EXPECT_FALSE(context->scanInstructions());
    EXPECT_FALSE(context->scanOverlayView());
    EXPECT_EQ(context->detectionMode(), 0);
    ASSERT_TRUE(context->config);
    ASSERT_TRUE(context->scanReport());
    // A new context already has a report, but that report does not point back to it; the link
    // exists only when a report is built with the context.
    EXPECT_TRUE(context->scanReport()->context.expired());
    EXPECT_EQ(context->scanReport()->sessionID, "");

    // The context's forwarded options live in its config.
    std::string language = "es_PE";
    context->setLanguageOrLocale(language);
    language += "x";  // the caller's text changes afterwards: the option keeps its copy
    EXPECT_EQ(context->config->languageOrLocale, "es_PE");
    context->setHideCardCaptureLogo(true);
    context->setUseCardCaptureLogo(true);
    context->setAllowFreelyRotatingCardGuide(false);
    context->setScanExpiry(false);
    context->setGuideColor(ui::Color::redColor());
    context->setScannedImageDuration(0.1);
    context->setScanInstructions("Hold");
    context->setDetectionMode(2);
    auto overlay = ui::View::create();
    context->setScanOverlayView(overlay);
    // The context owns the report through its config and the report refers back weakly, so the two
    // do not keep each other alive.
    auto report = std::make_shared<CardCaptureAnalytics>(context);
    context->setScanReport(report);
    // The reference stays valid because the config object is not replaced during the remaining
    // checks.
    const CardCaptureConfig& config = *context->config;
    EXPECT_TRUE(config.hideCardCaptureLogo);
    EXPECT_TRUE(config.useCardCaptureLogo);
    EXPECT_FALSE(config.allowFreelyRotatingCardGuide);
    EXPECT_FALSE(config.scanExpiry);
    EXPECT_EQ(config.guideColor, ui::Color::redColor());
    EXPECT_EQ(config.scannedImageDuration, 0.1);
    EXPECT_EQ(config.scanInstructions, "Hold");
    EXPECT_EQ(config.detectionMode, 2);
    // Pointers are compared: the config holds the very same view and report, not copies.
    EXPECT_EQ(config.scanOverlayView, overlay);
    EXPECT_EQ(config.scanReport, report);
    EXPECT_EQ(report->context.lock(), context);
}

TEST(CardCaptureUtilitiesTest, VersionText) {
    // The date and time are pinned in the expected text, so it changes only together with the
    // library's own stamp.
    EXPECT_EQ(CardCaptureUtilities::cardCaptureLibraryVersion(), "5.4.1 [Sep.16.2016-16:19:07]");
    EXPECT_EQ(CardCaptureUtilities::libraryVersion(), CardCaptureUtilities::cardCaptureLibraryVersion());
    // A day padded with a second space still gives one dot.
    EXPECT_EQ(CardCaptureUtilities::versionStamp("Sep  6 2016", "01:02:03"), "Sep.6.2016-01:02:03");
    EXPECT_TRUE(testForObjCLinkerFlag());
    // Of the two values after the key, the second is the one returned.
    EXPECT_EQ(CardCaptureMacros::localSettingForKey<int>("any", 1, 2), 2);
}

TEST(CardCaptureUtilitiesTest, TheCameraIsNeverAvailableAndSaysSoOnce) {
    // The capture has to exist before the first call, since the single line is written then and
    // would otherwise be missed.
    foundation::LogCapture log;
    std::vector<std::thread> threads;
    // Four threads make twelve calls and this thread three more, overlapping on purpose: a flag
    // tested and set in two separate steps could let more than one line through.
    for (int i = 0; i < 4; ++i)
        threads.emplace_back([] {
            for (int k = 0; k < 3; ++k) EXPECT_FALSE(CardCaptureUtilities::canReadCardWithCamera());
        });
    for (int k = 0; k < 3; ++k) EXPECT_FALSE(CardCaptureUtilities::canReadCardWithCamera());
    // The log is read only after all threads have finished. A thread still joinable when the
    // vector is destroyed would also end the program.
    for (auto& t : threads) t.join();
    EXPECT_EQ(
        log.lines(),
        (std::vector<std::string>{
            "CardCapture: Camera support only available on armv7(s) architecture -- can't use camera"}));
}

TEST(CardCaptureMacrosTest, MajorVersionOfTheSystem) {
    // The leading whole number counts and leading blanks are skipped. Text without one gives 0,
    // and a number too large for an int stops at 2147483647 instead of wrapping.
    const std::vector<std::pair<std::string, int>> cases = {
        {"10.3.1", 10},
        {"9", 9},
        {"13.0", 13},
        {"", 0},
        {"beta", 0},
        {" 7.1", 7},
        {"99999999999.1", 2147483647},
    };
    for (const auto& [version, major] : cases)
        EXPECT_EQ(CardCaptureMacros::majorVersionOfSystemVersion(version), major) << version;
    // The value is remembered from its first computation, so the device is put back to its default
    // version before the two are compared.
    ui::Device::current().reset();
    EXPECT_EQ(CardCaptureMacros::deviceSystemMajorVersion(),
              CardCaptureMacros::majorVersionOfSystemVersion(ui::Device::current().systemVersion()));
    // Computed once: a later change of the system is not seen.
    const int first = CardCaptureMacros::deviceSystemMajorVersion();
    ui::Device::current().setSystemVersion("6.1");
    EXPECT_EQ(CardCaptureMacros::deviceSystemMajorVersion(), first);
    // The device is shared by the whole process; later cases must not find version 6.1.
    ui::Device::current().reset();
}

TEST(CardCaptureMacrosTest, TheHostsSettingsFile) {
    const auto file = std::filesystem::temp_directory_path() / "tarvo-host-settings-test.json";
    // The path is set before the file exists, which shows that a missing file reads as false and
    // that its absence is not remembered.
    foundation::HostSettings::setPathForTesting(file.string());
    EXPECT_FALSE(foundation::HostSettings::boolValue("UIViewControllerBasedStatusBarAppearance"));  // no file
    {
        // The inner block closes the stream, so the text is on disk before it is read back.
        std::ofstream out(file);
        out << R"({"UIViewControllerBasedStatusBarAppearance": true, "text": "YES", "zero": 0,
                   "UISupportedInterfaceOrientations": ["UIInterfaceOrientationPortrait"]})";
    }
    EXPECT_TRUE(foundation::HostSettings::boolValue("UIViewControllerBasedStatusBarAppearance"));
    // Truth is judged loosely: the string "YES" counts as true and the number 0 as false, and an
    // absent key is false as well.
    EXPECT_TRUE(foundation::HostSettings::boolValue("text"));
    EXPECT_FALSE(foundation::HostSettings::boolValue("zero"));
    EXPECT_FALSE(foundation::HostSettings::boolValue("absent"));
    // Checked with ASSERT because the next line dereferences the result; value() hands out
    // non-boolean entries such as this array.
    ASSERT_TRUE(foundation::HostSettings::value("UISupportedInterfaceOrientations"));
    EXPECT_EQ(foundation::HostSettings::value("UISupportedInterfaceOrientations")->size(), 1u);
    // Read while the system is 7 or later: the host's setting decides.
    if (CardCaptureMacros::deviceSystemMajorVersion() >= 7) {
        EXPECT_TRUE(CardCaptureMacros::appHasViewControllerBasedStatusBar());
    }
    {
        // The file is replaced by text that is not valid JSON. The following read gives false, so
        // the current content is used and not the values read earlier.
        std::ofstream out(file, std::ios::trunc);
        out << "[not an object";
    }
    EXPECT_FALSE(foundation::HostSettings::boolValue("UIViewControllerBasedStatusBarAppearance"));
    // The override is lifted before the file is deleted, so the settings no longer refer to it.
    foundation::HostSettings::setPathForTesting(std::nullopt);
    std::filesystem::remove(file);
}

TEST(CardCaptureUtilitiesTest, TheSnapshotViewWithAndWithoutAKeyWindow) {
    testing::UiTestScope scope;
    // Without a key window the call still returns a view, one with an empty frame and no image, so
    // callers can use the result without a null check but must test image().
    auto none = CardCaptureUtilities::blurredScreenImageView();
    EXPECT_EQ(none->frame(), ui::Rect{});
    EXPECT_FALSE(none->image());

    // At scale 1 the small window gives an equally small picture.
    ui::Screen::main().setScale(1);
    auto window = ui::Window::create({0, 0, 80, 60});
    window->setBackgroundColor(ui::Color::whiteColor());
    auto label = ui::Label::create({5, 5, 70, 20});
    label->setText("4111 1111");
    window->addSubview(label);
    window->makeKeyAndVisible();
    auto view = CardCaptureUtilities::blurredScreenImageView();
    EXPECT_EQ(view->frame(), (ui::Rect{0, 0, 80, 60}));
    ASSERT_TRUE(view->image());
    // The size is in points and equals the window's, so the cover fits without stretching.
    EXPECT_EQ(view->image()->size(), (ui::Size{80, 60}));
}

}  // namespace
}  // namespace tarvo
