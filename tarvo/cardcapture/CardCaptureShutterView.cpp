/*
 * Shows a shutter made of four square blades, each hinged on a different corner of the view.
 * Construction creates the blades and fixes their anchors, a frame change lays them out again, and
 * opening or closing only turns them. The open flag is the shared state: it is set first, then the
 * turning step reads it to choose each blade's angle.
 */
#include "tarvo/cardcapture/CardCaptureShutterView.h"

#include <algorithm>
#include <numbers>

#include "tarvo/platform/ui/Animation.h"
#include "tarvo/platform/ui/Layer.h"

namespace tarvo {

CardCaptureShutterView::CardCaptureShutterView(const ui::Rect& frame) : ui::View(frame) {
    // Clipping hides the parts of the blades that lie outside the bounds, including those swung
    // away when open.
    setClipsToBounds(true);
    setBackgroundColor(ui::Color::clearColor());
}

void CardCaptureShutterView::didConstruct() {
    ui::View::didConstruct();
    left = ShutterLayer::create();
    bottom = ShutterLayer::create();
    right = ShutterLayer::create();
    top = ShutterLayer::create();
    // Each anchor must match the corner given to the same blade in updateTransforms: left hangs by
    // its own bottom right corner on the view's bottom right corner.
    left->layer().setAnchorPoint({1, 1});
    bottom->layer().setAnchorPoint({1, 0});
    right->layer().setAnchorPoint({0, 0});
    top->layer().setAnchorPoint({0, 1});
    for (const auto& blade : {left, bottom, right, top}) addSubview(blade);
    updateTransforms();
}

void CardCaptureShutterView::setFrame(const ui::Rect& frame) {
    ui::View::setFrame(frame);
    // The frame may be set before the blades exist; didConstruct does the first layout then.
    if (left) updateTransforms();
}

void CardCaptureShutterView::updateTransforms() {
    // Each blade is a square big enough to cover the view, its anchor on one corner: closed, the four
    // overlap the view; turned a quarter back about their corners they leave it on four sides.
    const ui::Rect b = bounds();
    // The longer side is used so that one blade spans the view both ways: a 320 by 480 view gets
    // blades of 480 by 480.
    const double side = std::max(b.width(), b.height());
    const struct {
        std::shared_ptr<ShutterLayer> blade;
        ui::Point corner;
    } placements[] = {
        {left, {b.maxX(), b.maxY()}},
        {bottom, {b.maxX(), b.minY()}},
        {right, {b.minX(), b.minY()}},
        {top, {b.minX(), b.maxY()}},
    };
    ui::Transaction::begin();
    // Without this the layers would animate implicitly to their new size and place on each layout.
    ui::Transaction::setDisableActions(true);
    for (const auto& p : placements) {
        p.blade->layer().setTransform(ui::AffineTransform::identity());
        p.blade->layer().setBounds({0, 0, side, side});
        p.blade->layer().setPosition(p.corner);
        p.blade->openAngle = -std::numbers::pi / 2;
        p.blade->closedAngle = 0;
    }
    // The transforms were just reset, so the angle for the current state is applied again; an open
    // shutter stays open after a resize.
    adjustShutters();
    ui::Transaction::commit();
}

void CardCaptureShutterView::adjustShutters() {
    for (const auto& blade : {left, bottom, right, top})
        blade->rotateToAngle(open_ ? blade->openAngle : blade->closedAngle);
}

void CardCaptureShutterView::setOpen(bool open) {
    setOpen(open, false, 0);
}

void CardCaptureShutterView::setOpen(bool open, bool animated, double duration) {
    if (open == open_) return;
    // Must precede adjustShutters, which reads the flag.
    open_ = open;
    ui::Transaction::begin();
    ui::Transaction::setAnimationDuration(duration);
    ui::Transaction::setDisableActions(!animated);
    adjustShutters();
    ui::Transaction::commit();
}

}  // namespace tarvo
