#pragma once

#include <memory>
#include <optional>

#include "tarvo/platform/ui/Color.h"
#include "tarvo/platform/ui/Image.h"

namespace tarvo {

// Blur, saturation, mask and tint over an image, as the privacy cover uses them. Each returns a new
// image of the receiver's size at the main screen's scale, or none (with a log line) when the image is
// under one point in either dimension or has no bitmap, or the mask has none.
std::shared_ptr<ui::Image> applyBlurWithRadius(const ui::Image& image, double blurRadius,
                                               std::optional<ui::Color> tintColor,
                                               double saturationDeltaFactor,
                                               const ui::Image* maskImage = nullptr);
std::shared_ptr<ui::Image> applyLightEffect(const ui::Image& image);
std::shared_ptr<ui::Image> applyExtraLightEffect(const ui::Image& image);
std::shared_ptr<ui::Image> applyDarkEffect(const ui::Image& image);
// The colour at alpha 0.6, radius 10, saturation -1.
std::shared_ptr<ui::Image> applyTintEffectWithColor(const ui::Image& image, const ui::Color& tintColor);

// The odd box size of the three box passes for a radius in pixels.
int boxSizeForBlurRadius(double radiusInPixels);

}  // namespace tarvo
