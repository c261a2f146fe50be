/*
 * Draws a still wheel of twelve spokes and keeps the state behind it: a style that gives size and
 * default colour, an optional colour override and a spinning flag. Starting and stopping change
 * only that flag and the view's visibility. Drawing works everything out from the bounds and the
 * current colour, so nothing is carried from one draw to the next.
 */
#include "tarvo/platform/ui/ActivityIndicator.h"

#include <cmath>
#include <numbers>

#include "tarvo/platform/ui/BezierPath.h"
#include "tarvo/platform/ui/GraphicsContext.h"

namespace tarvo::ui {

namespace {
bool isLarge(ActivityIndicatorStyle s) {
    return s == ActivityIndicatorStyle::large || s == ActivityIndicatorStyle::whiteLarge;
}
}  // namespace

ActivityIndicator::ActivityIndicator(ActivityIndicatorStyle style) : style_(style) {
    const double side = isLarge(style) ? 37 : 20;
    setFrame({0, 0, side, side});
    setUserInteractionEnabled(false);
    setOpaque(false);
    setHidden(true);
}

void ActivityIndicator::setStyle(ActivityIndicatorStyle style) {
    requireMainThread("ActivityIndicator::setStyle");
    if (style == style_) return;
    style_ = style;
    invalidateIntrinsicContentSize();
    setNeedsDisplay();
}

Color ActivityIndicator::color() const {
    if (color_) return *color_;
    const bool white =
        style_ == ActivityIndicatorStyle::white || style_ == ActivityIndicatorStyle::whiteLarge;
    return white ? Color::whiteColor() : Color::grayColor();
}

void ActivityIndicator::setColor(std::optional<Color> color) {
    requireMainThread("ActivityIndicator::setColor");
    color_ = color;
    setNeedsDisplay();
}

void ActivityIndicator::startAnimating() {
    requireMainThread("ActivityIndicator::startAnimating");
    animating_ = true;
    setHidden(false);
    setNeedsDisplay();
}

void ActivityIndicator::stopAnimating() {
    requireMainThread("ActivityIndicator::stopAnimating");
    animating_ = false;
    if (hidesWhenStopped_) setHidden(true);
    setNeedsDisplay();
}

void ActivityIndicator::setHidesWhenStopped(bool hides) {
    requireMainThread("ActivityIndicator::setHidesWhenStopped");
    hidesWhenStopped_ = hides;
    // While spinning, the new setting is only stored and takes effect at the next stop; while
    // stopped, visibility follows at once, so passing false shows the still wheel.
    if (!animating_) setHidden(hides);
}

Size ActivityIndicator::intrinsicContentSize() const {
    const double side = isLarge(style_) ? 37 : 20;
    return {side, side};
}

void ActivityIndicator::draw(GraphicsContext& context, const Rect& /*rect*/) {
    // Twelve spokes fading around the circle.
    const Rect b = bounds();
    // The smaller side sets the scale, so the wheel stays round in an oblong frame: at 20 by 20
    // the radius is 10 and the spokes run from 4.5 to 9.5, 1.8 wide.
    const double radius = std::min(b.size.width, b.size.height) / 2;
    const Point c{b.midX(), b.midY()};
    for (int i = 0; i < 12; ++i) {
        const double angle = i * std::numbers::pi / 6;
        BezierPath spoke;
        spoke.move({c.x + std::cos(angle) * radius * 0.45, c.y + std::sin(angle) * radius * 0.45});
        spoke.addLine({c.x + std::cos(angle) * radius * 0.95, c.y + std::sin(angle) * radius * 0.95});
        spoke.lineWidth = radius * 0.18;
        spoke.lineCapStyle = LineCap::round;
        // The fade multiplies the colour's own alpha: spoke 0 gets a quarter of it and spoke 11
        // all of it, so a colour at 0.5 runs from 0.125 to 0.5.
        context.setStrokeColor(color().withAlphaComponent(color().alpha * (0.25 + 0.75 * i / 11.0)));
        context.stroke(spoke);
    }
}

}  // namespace tarvo::ui
