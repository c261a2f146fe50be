#pragma once

#include <memory>
#include <optional>
#include <string>

#include "tarvo/cardcapture/CardCaptureCreditCardInfo.h"
#include "tarvo/platform/ui/Color.h"
#include "tarvo/platform/ui/View.h"

namespace tarvo {

class CardCaptureView;

// Hears of a card the embeddable scanner view read. Nothing sends it where there is no camera.
class CardCaptureViewDelegate {
  public:
    virtual ~CardCaptureViewDelegate() = default;
    virtual void cardCaptureView(CardCaptureView& view, const CardCaptureCreditCardInfo& cardInfo) = 0;
};

// An embeddable scanner reduced to its properties: without a camera it has no behaviour of its own.
class CardCaptureView : public ui::View {
  public:
    using ui::View::View;
    static std::shared_ptr<CardCaptureView> create(const ui::Rect& frame = {}) {
        return ui::make<CardCaptureView>(frame);
    }

    std::weak_ptr<CardCaptureViewDelegate> delegate;
    std::optional<std::string> languageOrLocale;
    std::optional<ui::Color> guideColor;
    bool useCardCaptureLogo = false;
    bool hideCardCaptureLogo = false;
    bool allowFreelyRotatingCardGuide = true;
    std::optional<std::string> scanInstructions;
    std::shared_ptr<ui::View> scanOverlayView;
    bool scanExpiry = true;
    long detectionMode = 0;
    double scannedImageDuration = 0;

    // Where the camera preview would show; nothing shows here.
    ui::Rect cameraPreviewFrame() const { return ui::Rect::zero(); }
};

}  // namespace tarvo
