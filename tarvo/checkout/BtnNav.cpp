#include "tarvo/checkout/BtnNav.h"

#include "tarvo/util/ColorHex.h"

namespace tarvo {

BtnNav::BtnNav(std::string image, std::string color)
    : ui::Button(ui::Rect{}), imageName_(std::move(image)), color_(std::move(color)) {}

void BtnNav::didConstruct() {
    ui::Button::didConstruct();
    // A missing image leaves the arrow without one; the button still works.
    if (auto image = ui::Image::named(imageName_))
        setImage(image->withRenderingMode(ui::ImageRenderingMode::alwaysTemplate));
    setTintColor(colorFromHexString(color_));
}

}  // namespace tarvo
