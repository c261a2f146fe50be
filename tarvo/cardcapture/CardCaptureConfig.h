#pragma once

#include <memory>
#include <optional>
#include <string>

#include "tarvo/cardcapture/CardCaptureAnalytics.h"
#include "tarvo/platform/ui/Color.h"

namespace tarvo::ui {
class View;
}

namespace tarvo {

// The scanner options a context hands on.
class CardCaptureConfig {
  public:
    bool useCardCaptureLogo = false;
    bool allowFreelyRotatingCardGuide = true;
    bool scanExpiry = true;
    bool hideCardCaptureLogo = false;
    std::shared_ptr<CardCaptureAnalytics> scanReport = std::make_shared<CardCaptureAnalytics>();
    // None: the localiser chooses from the user's languages.
    std::optional<std::string> languageOrLocale;
    std::optional<ui::Color> guideColor;
    double scannedImageDuration = 0;
    std::optional<std::string> scanInstructions;
    std::shared_ptr<ui::View> scanOverlayView;
    // 0 number, 1 image, anything else automatic.
    long detectionMode = 0;
};

}  // namespace tarvo
