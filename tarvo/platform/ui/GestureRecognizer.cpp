/*
 * Keeps a gesture's points in window space and converts them to a view's space only when asked.
 * send() stores the new state and point before running the actions, which read them back through
 * location() and translation(). A pan measures its movement from a start point that send() records
 * at `began`.
 */
#include "tarvo/platform/ui/GestureRecognizer.h"

#include <algorithm>

#include "tarvo/platform/ui/View.h"

namespace tarvo::ui {

void GestureRecognizer::addAction(const void* target, std::function<void(GestureRecognizer&)> action) {
    targets_.push_back({target, std::move(action)});
}

void GestureRecognizer::removeTarget(const void* target) {
    std::erase_if(targets_, [target](const Entry& e) { return target == nullptr || e.target == target; });
}

Point GestureRecognizer::location(const View* in) const {
    return in ? in->convertFrom(windowPoint_, static_cast<const View*>(nullptr)) : windowPoint_;
}

void GestureRecognizer::send(GestureState state, Point windowPoint) {
    // An action may release the last outside reference, so this one keeps the recogniser alive
    // through the state reset below.
    auto keep = shared_from_this();
    if (auto* pan = dynamic_cast<PanGestureRecognizer*>(this); pan && state == GestureState::began)
        pan->startPoint_ = windowPoint;
    state_ = state;
    windowPoint_ = windowPoint;
    // Iterating a copy lets an action add or remove targets without breaking the loop.
    auto targets = targets_;
    for (auto& entry : targets) entry.action(*this);
    if (state == GestureState::ended || state == GestureState::cancelled || state == GestureState::failed)
        state_ = GestureState::possible;
}

Point PanGestureRecognizer::translation(const View* in) const {
    const Point now = location(nullptr);
    if (!in) return {now.x - startPoint_.x, now.y - startPoint_.y};
    const Point a = in->convertFrom(startPoint_, static_cast<const View*>(nullptr));
    const Point b = in->convertFrom(now, static_cast<const View*>(nullptr));
    return {b.x - a.x, b.y - a.y};
}

void PanGestureRecognizer::setTranslation(Point translation, const View* in) {
    const Point now = location(nullptr);
    if (!in) {
        // Moves the start instead of storing an offset: at x = 50 a translation of 10 puts the
        // start at 40.
        startPoint_ = {now.x - translation.x, now.y - translation.y};
        return;
    }
    const Point b = in->convertFrom(now, static_cast<const View*>(nullptr));
    startPoint_ =
        in->convert(Point{b.x - translation.x, b.y - translation.y}, static_cast<const View*>(nullptr));
}

}  // namespace tarvo::ui
