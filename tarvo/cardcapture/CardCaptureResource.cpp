/*
 * Draws a lightning bolt from a fixed outline and puts it on a torch button. The calls form a
 * chain: the button asks for the torch-off bolt, that picks a colour and the standard height, the
 * image method opens a drawing context, and the path method scales the outline to fit. No torch
 * state is kept here, so showing the other bolt takes a new image.
 */
#include "tarvo/cardcapture/CardCaptureResource.h"

#include <cmath>

#include "tarvo/platform/ui/ImageContext.h"
#include "tarvo/platform/ui/Layer.h"

namespace tarvo {

namespace {
// The bolt is drawn in a box 13 wide and 20 high; its width is 0.65 of its height.
constexpr double kBoltUnitHeight = 20;
constexpr double kBoltAspect = 0.65;
constexpr double kBoltButtonHeight = 30;
// The outline in box units, clockwise from the top.
constexpr ui::Point kBolt[] = {{8, 0}, {0, 11.5}, {5.5, 11.5}, {4, 20}, {13, 7.5}, {7.5, 7.5}, {8, 0}};
}  // namespace

// The factor comes from the height alone and applies to both axes: height 30 gives 1.5, so the tip
// at x 8 lands at 12 and the lowest point at y 30.
ui::BezierPath CardCaptureResource::lightningBoltPath(double height) {
    const double scale = height / kBoltUnitHeight;
    ui::BezierPath path;
    bool first = true;
    for (const auto& p : kBolt) {
        const ui::Point q{p.x * scale, p.y * scale};
        if (first) {
            path.move(q);
            first = false;
        } else {
            path.addLine(q);
        }
    }
    path.close();
    return path;
}

std::shared_ptr<ui::Image> CardCaptureResource::lightningBoltImageWithHeight(double height,
                                                                             const ui::Color& fillColor) {
    // Rounding up keeps the right edge of the bolt inside the image: height 30 gives 19.5, hence a
    // width of 20.
    const ui::Size size{std::ceil(height * kBoltAspect), height};
    ui::ImageContext context(size, false, 2);
    context.context().setFillColor(fillColor);
    context.context().fill(lightningBoltPath(height));
    return context.image();
}

std::shared_ptr<ui::Image> CardCaptureResource::boltImageForTorchOn(bool torchOn) {
    return lightningBoltImageWithHeight(kBoltButtonHeight,
                                        torchOn ? ui::Color::white(1) : ui::Color::white(0));
}

std::shared_ptr<ui::Button> CardCaptureResource::lightButton() {
    auto button = ui::Button::create(ui::ButtonType::custom);
    button->layer().setCornerRadius(4);
    button->setClipsToBounds(true);
    button->layer().setBorderWidth(1);
    button->layer().setBorderColor(ui::Color::white(0.8));
    button->setBackgroundColor(ui::Color::white(0.3, 1));
    button->setContentEdgeInsets({2, 8, 2, 8});
    button->setImage(boltImageForTorchOn(false));
    // Comes after the insets and the image, since both count towards the fitted size.
    button->sizeToFit();
    return button;
}

}  // namespace tarvo
