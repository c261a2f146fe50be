/*
 * Holds the visual state behind a view and derives its frame and coordinate mappings from bounds,
 * position, anchor point and transform. Each setter first checks for the main thread; those for
 * bounds, position, transform, opacity and background colour also skip equal values and hand old
 * and new value to changed() before storing. New bounds are then passed to the view through
 * geometryChanged(). frame() and setFrame() share boxAtOrigin(), so that reading and writing
 * agree. Animations leave the list before they are stopped, because stopping can call back into
 * the layer.
 */
#include "tarvo/platform/ui/Layer.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "tarvo/platform/foundation/RunLoop.h"
#include "tarvo/platform/ui/MainThread.h"
#include "tarvo/platform/ui/View.h"

namespace tarvo::ui {

namespace {

// The bounding box of a layer of `size` at position (0, 0).
Rect boxAtOrigin(Size size, Point anchor, const AffineTransform& transform) {
    // The anchor point lies at (0, 0) here, since position_ places the anchor in the parent. A 100
    // x 50 layer with anchor (0.5, 0.5) gives {-50, -25, 100, 50}; at position (200, 100) frame()
    // then reads {150, 75, 100, 50}.
    const Rect local{-anchor.x * size.width, -anchor.y * size.height, size.width, size.height};
    return transform.isIdentity() ? local : transform.apply(local);
}

}  // namespace

Layer::~Layer() {
    // Stopping reports finished == false to whoever waits; copy first, the callbacks may touch us.
    auto running = std::move(animations_);
    animations_.clear();
    if (running.empty()) return;
    // The last reference may go on any thread (a completion that captured the view); the animation state
    // and the completions are the main thread's, so the stopping is handed to the main run loop.
    auto& mainLoop = foundation::RunLoop::main();
    if (!mainLoop.isCurrentThread()) {
        // The task owns the animations and captures nothing of the layer, which may be gone when
        // it runs.
        mainLoop.post([running = std::move(running)] {
            for (const auto& entry : running) entry.second->stop(false);
        });
        return;
    }
    for (auto& entry : running) entry.second->stop(false);
}

std::shared_ptr<View> Layer::view() const {
    // view_ is a raw pointer and keeps nothing alive; the caller gets a counted reference instead,
    // so the view must itself be held by a shared_ptr.
    return view_ ? view_->shared_from_this() : nullptr;
}

void Layer::setBounds(const Rect& bounds) {
    requireMainThread("Layer::setBounds");
    if (bounds == bounds_) return;
    // Copied, because geometryChanged() needs the former bounds after bounds_ has been
    // overwritten.
    const Rect old = bounds_;
    changed("bounds", old, bounds);
    bounds_ = bounds;
    geometryChanged(old);
}

void Layer::setPosition(Point position) {
    requireMainThread("Layer::setPosition");
    if (position == position_) return;
    changed("position", position_, position);
    position_ = position;
}

void Layer::setAnchorPoint(Point anchor) {
    requireMainThread("Layer::setAnchorPoint");
    anchorPoint_ = anchor;
}

void Layer::setZPosition(double z) {
    requireMainThread("Layer::setZPosition");
    zPosition_ = z;
}

void Layer::setTransform(const AffineTransform& transform) {
    requireMainThread("Layer::setTransform");
    if (transform == transform_) return;
    changed("transform", transform_, transform);
    transform_ = transform;
}

Rect Layer::frame() const {
    const Rect box = boxAtOrigin(bounds_.size, anchorPoint_, transform_);
    return box.offsetBy(position_.x, position_.y);
}

void Layer::setFrame(const Rect& frame) {
    requireMainThread("Layer::setFrame");
    Size size = frame.size;
    // A frame measures the size after the transform, so the scale is divided out: a frame width of
    // 100 under a = 2 needs a bounds width of 50. The absolute value keeps a mirrored layer (a =
    // -1) from getting a negative size.
    if (!transform_.isIdentity()) {
        // Only a pure scale can be undone; otherwise the size stays and the frame only places the layer.
        if (transform_.b == 0 && transform_.c == 0 && transform_.a != 0 && transform_.d != 0)
            size = {frame.size.width / std::abs(transform_.a), frame.size.height / std::abs(transform_.d)};
        else
            size = bounds_.size;
    }
    // Built from the new size, because the anchor's distance from the frame's corner depends on
    // it. With width 50, a = 2 and anchor 0.5 the box starts at x = -50, so a frame at x = 10 puts
    // the position at 60.
    const Rect box = boxAtOrigin(size, anchorPoint_, transform_);
    setBounds({bounds_.origin, size});
    setPosition({frame.origin.x - box.origin.x, frame.origin.y - box.origin.y});
}

Point Layer::convertToParent(Point local) const {
    // Measured from the anchor, the point the transform turns and scales about. With bounds origin
    // (0, 10), size 100 x 100, a centred anchor and position (50, 50), the local point (0, 10)
    // becomes (-50, -50) here and (0, 0) in the parent.
    const Point q{local.x - bounds_.origin.x - anchorPoint_.x * bounds_.size.width,
                  local.y - bounds_.origin.y - anchorPoint_.y * bounds_.size.height};
    const Point t = transform_.apply(q);
    return {position_.x + t.x, position_.y + t.y};
}

Point Layer::convertFromParent(Point parent) const {
    // Undoes convertToParent() in reverse order: position, transform, then anchor and bounds
    // origin. It needs a transform that has an inverse, so not one with a scale of 0.
    const Point q = transform_.inverted().apply(Point{parent.x - position_.x, parent.y - position_.y});
    return {q.x + bounds_.origin.x + anchorPoint_.x * bounds_.size.width,
            q.y + bounds_.origin.y + anchorPoint_.y * bounds_.size.height};
}

void Layer::setOpacity(double opacity) {
    requireMainThread("Layer::setOpacity");
    if (opacity == opacity_) return;
    changed("opacity", opacity_, opacity);
    opacity_ = opacity;
}

void Layer::setHidden(bool hidden) {
    requireMainThread("Layer::setHidden");
    hidden_ = hidden;
}

void Layer::setBackgroundColor(std::optional<Color> color) {
    requireMainThread("Layer::setBackgroundColor");
    if (color == backgroundColor_) return;
    // The comparison tells no colour from a clear one, but changed() is given two colours, so none
    // counts as clear for it.
    changed("backgroundColor", backgroundColor_.value_or(Color::clearColor()),
            color.value_or(Color::clearColor()));
    backgroundColor_ = color;
}

void Layer::setHasImplicitActions(bool on) {
    requireMainThread("Layer::setHasImplicitActions");
    hasImplicitActions_ = on;
}

void Layer::setCornerRadius(double radius) {
    requireMainThread("Layer::setCornerRadius");
    cornerRadius_ = radius;
}

void Layer::setMasksToBounds(bool masks) {
    requireMainThread("Layer::setMasksToBounds");
    masksToBounds_ = masks;
}

void Layer::setBorderWidth(double width) {
    requireMainThread("Layer::setBorderWidth");
    borderWidth_ = width;
}

void Layer::setBorderColor(Color color) {
    requireMainThread("Layer::setBorderColor");
    borderColor_ = color;
}

void Layer::setShadowColor(Color color) {
    requireMainThread("Layer::setShadowColor");
    shadowColor_ = color;
}

void Layer::setShadowOpacity(double opacity) {
    requireMainThread("Layer::setShadowOpacity");
    shadowOpacity_ = opacity;
}

void Layer::setShadowOffset(Size offset) {
    requireMainThread("Layer::setShadowOffset");
    shadowOffset_ = offset;
}

void Layer::setShadowRadius(double radius) {
    requireMainThread("Layer::setShadowRadius");
    shadowRadius_ = radius;
}

void Layer::setShadowPath(std::shared_ptr<const BezierPath> path) {
    requireMainThread("Layer::setShadowPath");
    shadowPath_ = std::move(path);
}

void Layer::geometryChanged(const Rect& oldBounds) {
    if (view_) view_->layerGeometryChanged(oldBounds);
}

std::shared_ptr<const Animation> Layer::animation(const std::string& key) const {
    return runningAnimation(key);
}

std::shared_ptr<Animation> Layer::runningAnimation(const std::string& key) const {
    for (const auto& entry : animations_)
        if (entry.first == key) return entry.second;
    return nullptr;
}

std::vector<std::string> Layer::animationKeys() const {
    std::vector<std::string> keys;
    for (const auto& entry : animations_) keys.push_back(entry.first);
    return keys;
}

void Layer::removeAnimation(const std::string& key) {
    requireMainThread("Layer::removeAnimation");
    auto it =
        std::find_if(animations_.begin(), animations_.end(), [&](const auto& e) { return e.first == key; });
    if (it == animations_.end()) return;
    // This reference outlives the erase, which drops the list's own and invalidates the iterator.
    // When stop() runs the key is already free, so a callback can add a new animation under it.
    auto animation = it->second;
    animations_.erase(it);
    animation->stop(false);
}

void Layer::removeAllAnimations() {
    requireMainThread("Layer::removeAllAnimations");
    auto running = std::move(animations_);
    // A moved-from vector need not be empty, hence the clear. Whatever a stop callback adds lands
    // in the member list and is not stopped by the loop below.
    animations_.clear();
    for (auto& entry : running) entry.second->stop(false);
}

}  // namespace tarvo::ui
