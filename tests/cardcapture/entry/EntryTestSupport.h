#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "tarvo/cardcapture/CardCaptureDataEntryViewController.h"
#include "tarvo/cardcapture/CardCapturePaymentViewController.h"
#include "tarvo/platform/foundation/Calendar.h"
#include "tarvo/platform/ui/BarButtonItem.h"
#include "tarvo/platform/ui/NavigationItem.h"
#include "tests/cardcapture/CardCaptureTestSupport.h"
#include "tests/cardcapture/entry/FixedAdvanceMeasurer.h"
#include "tests/support/ui/Interaction.h"
#include "tests/support/ui/UiTestScope.h"

namespace tarvo::testing {

// Records the capture controller's callbacks; dismisses nothing, so a test sees the screen stay.
class RecordingCaptureDelegate : public CardCapturePaymentViewControllerDelegate {
  public:
    void userDidCancelPaymentViewController(
        const std::shared_ptr<CardCapturePaymentViewController>& c) override {
        ++cancels;
        controller = c;
    }
    void userDidProvideCreditCardInfo(const CardCaptureCreditCardInfo& info,
                                      const std::shared_ptr<CardCapturePaymentViewController>& c) override {
        provided.push_back(info);
        controller = c;
    }
    int cancels = 0;
    std::vector<CardCaptureCreditCardInfo> provided;
    std::shared_ptr<CardCapturePaymentViewController> controller;
};

// A clean screen world on a manual clock, a private resource cache, English texts, exact text widths,
// and a wall clock pinned at 2026-12-12 12:00 in a zone five hours behind UTC.
class EntryScreenTest : public ::testing::Test {
  protected:
    EntryScreenTest() {
        if (const char* tz = std::getenv("TZ")) savedTz_ = tz;
        ::setenv("TZ", "<-05>5", 1);
        ::tzset();
        foundation::Calendar::setNowForTesting(
            foundation::Calendar::dateFromComponents({2026, 12, 12, 12, 0, 0}));
        foundation::Calendar::forgetCachedValuesForTesting();
    }
    ~EntryScreenTest() override {
        foundation::Calendar::setNowForTesting(std::nullopt);
        foundation::Calendar::forgetCachedValuesForTesting();
        if (savedTz_) {
            ::setenv("TZ", savedTz_->c_str(), 1);
        } else {
            ::unsetenv("TZ");
        }
        ::tzset();
    }

    // The card tab's options: the number row only.
    static void checkoutOptions(CardCapturePaymentViewController& c) {
        c.setCollectCardholderName(false);
        c.setHideCardCaptureLogo(true);
        c.setCollectCVV(false);
        c.setCollectExpiry(false);
        c.setDisableManualEntryButtons(true);
    }

    // A host screen in a key window of `size` that presents the capture controller, animated, in the
    // given style; returns once the presentation is over.
    std::shared_ptr<CardCapturePaymentViewController> present(
        const std::function<void(CardCapturePaymentViewController&)>& configure = {},
        ui::ModalPresentationStyle style = ui::ModalPresentationStyle::currentContext,
        ui::Size size = {375, 667}) {
        host = makeHost ? makeHost() : ui::ViewController::create();
        window = presentInWindow(host, size);
        auto capture = CardCapturePaymentViewController::create(delegate);
        capture->setLanguageOrLocale("en");
        if (configure) configure(*capture);
        capture->modalPresentationStyle = style;
        host->present(capture, true);
        ui.advance(0.5);
        return capture;
    }
    static std::shared_ptr<CardCaptureDataEntryViewController> entryOf(
        const CardCapturePaymentViewController& c) {
        return std::dynamic_pointer_cast<CardCaptureDataEntryViewController>(c.viewControllers().front());
    }
    static bool doneEnabled(CardCaptureDataEntryViewController& entry) {
        return entry.navigationItem().rightBarButtonItem()->isEnabled;
    }

    // Makes the presenting screen (a plain one when empty).
    std::function<std::shared_ptr<ui::ViewController>()> makeHost;
    UiTestScope ui;
    CardCaptureCacheScope cache;
    FixedAdvanceMeasurerScope measurer{10, 20};
    std::shared_ptr<RecordingCaptureDelegate> delegate = std::make_shared<RecordingCaptureDelegate>();
    std::shared_ptr<ui::ViewController> host;
    std::shared_ptr<ui::Window> window;

  private:
    std::optional<std::string> savedTz_;
};

}  // namespace tarvo::testing
