/*
 * Gathers the settings of one capture in a single object. Entry and presentation settings are
 * plain fields here, while the scanner settings live in the config and are reached through
 * accessor pairs. Those pairs keep no copy of their own, so a change made through the context
 * shows at once to every holder of the same config, and the other way round.
 */
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "tarvo/cardcapture/CardCaptureConfig.h"
#include "tarvo/platform/ui/Color.h"

namespace tarvo {

// Every option of a card capture: entry and presentation options here, scanner options forwarded to
// the config it owns.
class CardCaptureContext {
  public:
    bool collectCVV = true;
    // Separate from `scanExpiry`, which lives in the config: setting one leaves the other as it
    // was.
    bool collectExpiry = true;
    bool collectPostalCode = false;
    bool restrictPostalCodeToNumericOnly = false;
    bool collectCardholderName = false;
    bool disableManualEntryButtons = false;
    bool keepStatusBarStyleForCardCapture = false;
    bool disableBlurWhenBackgrounding = false;
    bool suppressScanConfirmation = false;
    bool suppressScannedCardImage = false;
    bool maskManualEntryDigits = false;
    // Must not be null, since the accessors below dereference it unchecked. Copying a context
    // copies only this pointer, so both copies then share their scanner settings.
    std::shared_ptr<CardCaptureConfig> config = std::make_shared<CardCaptureConfig>();
    // The platform's bar style: 0 is the default style.
    long navigationBarStyleForCardCapture = 0;
    std::optional<ui::Color> navigationBarTintColorForCardCapture;

    // Forwarded to `config`.
    std::shared_ptr<CardCaptureAnalytics> scanReport() const { return config->scanReport; }
    // The report refers back to a context through a weak pointer, so holding it here through the
    // config makes no ownership cycle. The report a new config starts with has no context set.
    void setScanReport(std::shared_ptr<CardCaptureAnalytics> report) {
        config->scanReport = std::move(report);
    }
    // The reference points into the current config, so it must not be kept after `config` is
    // replaced.
    const std::optional<std::string>& languageOrLocale() const { return config->languageOrLocale; }
    void setLanguageOrLocale(std::optional<std::string> language) {
        config->languageOrLocale = std::move(language);
    }
    bool useCardCaptureLogo() const { return config->useCardCaptureLogo; }
    void setUseCardCaptureLogo(bool use) { config->useCardCaptureLogo = use; }
    const std::optional<ui::Color>& guideColor() const { return config->guideColor; }
    void setGuideColor(std::optional<ui::Color> color) { config->guideColor = color; }
    double scannedImageDuration() const { return config->scannedImageDuration; }
    void setScannedImageDuration(double seconds) { config->scannedImageDuration = seconds; }
    bool allowFreelyRotatingCardGuide() const { return config->allowFreelyRotatingCardGuide; }
    void setAllowFreelyRotatingCardGuide(bool allow) { config->allowFreelyRotatingCardGuide = allow; }
    const std::optional<std::string>& scanInstructions() const { return config->scanInstructions; }
    void setScanInstructions(std::optional<std::string> text) { config->scanInstructions = std::move(text); }
    bool hideCardCaptureLogo() const { return config->hideCardCaptureLogo; }
    void setHideCardCaptureLogo(bool hide) { config->hideCardCaptureLogo = hide; }
    const std::shared_ptr<ui::View>& scanOverlayView() const { return config->scanOverlayView; }
    void setScanOverlayView(std::shared_ptr<ui::View> view) { config->scanOverlayView = std::move(view); }
    long detectionMode() const { return config->detectionMode; }
    // Stored as given, with no range check; values other than 0 and 1 count as automatic.
    void setDetectionMode(long mode) { config->detectionMode = mode; }
    bool scanExpiry() const { return config->scanExpiry; }
    void setScanExpiry(bool scan) { config->scanExpiry = scan; }
};

}  // namespace tarvo
