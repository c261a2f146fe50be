#pragma once

#include <memory>

#include "tarvo/platform/ui/BezierPath.h"
#include "tarvo/platform/ui/Button.h"
#include "tarvo/platform/ui/Color.h"
#include "tarvo/platform/ui/Image.h"

namespace tarvo {

// The torch button of a camera scanner and its drawn bolt.
class CardCaptureResource {
  public:
    CardCaptureResource() = delete;

    // A small rounded, bordered button showing the torch-off bolt, sized to fit.
    static std::shared_ptr<ui::Button> lightButton();
    // A 30-point bolt: white when the torch is on, black when off.
    static std::shared_ptr<ui::Image> boltImageForTorchOn(bool torchOn);
    // A lightning bolt of that height filled with the colour, at scale 2.
    static std::shared_ptr<ui::Image> lightningBoltImageWithHeight(double height, const ui::Color& fillColor);
    // The bolt's outline scaled to a height (its width is 0.65 of it).
    static ui::BezierPath lightningBoltPath(double height);
};

}  // namespace tarvo
