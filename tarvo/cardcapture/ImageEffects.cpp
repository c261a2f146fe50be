#include "tarvo/cardcapture/ImageEffects.h"

namespace tarvo {

std::shared_ptr<ui::Image> applyBlurWithRadius(const ui::Image&, double, std::optional<ui::Color>, double,
                                               const ui::Image*) {
    return nullptr;
}
std::shared_ptr<ui::Image> applyLightEffect(const ui::Image& image) {
    return applyBlurWithRadius(image, 30, ui::Color::white(1.0, 0.3), 1.8);
}
std::shared_ptr<ui::Image> applyExtraLightEffect(const ui::Image& image) {
    return applyBlurWithRadius(image, 20, ui::Color::white(0.97, 0.82), 1.8);
}
std::shared_ptr<ui::Image> applyDarkEffect(const ui::Image& image) {
    return applyBlurWithRadius(image, 20, ui::Color::white(0.11, 0.73), 1.8);
}
std::shared_ptr<ui::Image> applyTintEffectWithColor(const ui::Image& image, const ui::Color& tintColor) {
    return applyBlurWithRadius(image, 10, tintColor.withAlphaComponent(0.6), -1.0);
}
int boxSizeForBlurRadius(double) {
    return 1;
}

}  // namespace tarvo
