/*
 * Turns a touch sequence into state changes and then into calls of registered actions.
 * Registrations end up in one list, entries_, which sendActions filters by event bits and runs in
 * order. The touch handlers update touchInside_ and tracking_ first, then the highlight, and send
 * events last, so an action sees the control's new state. Registration, sending and the state
 * setters must run on the main thread.
 */
#include "tarvo/platform/ui/Control.h"

#include <algorithm>

namespace tarvo::ui {

void Control::addEntry(const void* target, std::weak_ptr<void> liveness, std::string key, ControlEvent events,
                       std::function<void(Control&)> invoke) {
    requireMainThread("Control::addTarget");
    for (auto& e : entries_) {
        // Liveness is part of the match because a new object can be allocated at the address of a
        // dead target. Merging into the dead entry would lose the new registration, as its invoke
        // locks the old weak pointer.
        if (e.hasTarget && e.target == target && e.key == key && !e.liveness.expired()) {
            e.events = e.events | events;
            return;
        }
    }
    entries_.push_back({target, std::move(key), events, true, std::move(invoke), std::move(liveness)});
}

void Control::addAction(std::function<void(Control& sender)> action, ControlEvent events) {
    requireMainThread("Control::addAction");
    // Closures are never merged, so adding one twice runs it twice. With hasTarget false,
    // removeTarget does not match them, even when called with null.
    entries_.push_back({nullptr, {}, events, false, std::move(action), {}});
}

void Control::removeTarget(const void* target, ControlEvent events) {
    requireMainThread("Control::removeTarget");
    for (auto& e : entries_) {
        if (e.hasTarget && e.target == target)
            e.events = ControlEvent(std::uint32_t(e.events) & ~std::uint32_t(events));
    }
    std::erase_if(entries_, [](const Entry& e) { return std::uint32_t(e.events) == 0; });
}

std::vector<const void*> Control::allTargets() const {
    std::vector<const void*> out;
    for (const auto& e : entries_) {
        // The linear search drops repeats while keeping the order of first registration, which
        // sorting would lose.
        if (e.hasTarget && !e.liveness.expired() && std::find(out.begin(), out.end(), e.target) == out.end())
            out.push_back(e.target);
    }
    return out;
}

std::size_t Control::actionCount(ControlEvent events) const {
    return std::size_t(std::count_if(entries_.begin(), entries_.end(), [&](const Entry& e) {
        return intersects(e.events, events) && (!e.hasTarget || !e.liveness.expired());
    }));
}

void Control::sendActions(ControlEvent events) {
    requireMainThread("Control::sendActions");
    // Forget targets that are gone; a copy lets actions add or remove targets safely.
    std::erase_if(entries_, [](const Entry& e) { return e.hasTarget && e.liveness.expired(); });
    // An action may release the last outside owner of this control; this reference keeps it alive
    // until the loop ends. The control must therefore be owned by a shared_ptr.
    auto self = shared_from_this();
    // The pass is fixed here: an action added by another action waits for the next send, and one
    // removed during the pass still runs if its target is alive.
    const auto entries = entries_;
    for (const auto& e : entries) {
        if (intersects(e.events, events)) e.invoke(*this);
    }
}

void Control::setEnabled(bool enabled) {
    requireMainThread("Control::setEnabled");
    if (enabled == enabled_) return;
    enabled_ = enabled;
    // Written directly, not through setHighlighted, so that disabling reports one state change
    // instead of two.
    if (!enabled) highlighted_ = false, tracking_ = false;
    stateDidChange();
    setNeedsDisplay();
}

void Control::setSelected(bool selected) {
    requireMainThread("Control::setSelected");
    if (selected == selected_) return;
    selected_ = selected;
    stateDidChange();
    setNeedsDisplay();
}

void Control::setHighlighted(bool highlighted) {
    requireMainThread("Control::setHighlighted");
    if (highlighted == highlighted_) return;
    highlighted_ = highlighted;
    stateDidChange();
    setNeedsDisplay();
}

ControlState Control::state() const {
    // The bits combine: selected and highlighted together give 4 | 1 = 5, and normal is left only
    // when no bit is set.
    auto s = std::uint32_t(ControlState::normal);
    if (highlighted_) s |= std::uint32_t(ControlState::highlighted);
    if (!enabled_) s |= std::uint32_t(ControlState::disabled);
    if (selected_) s |= std::uint32_t(ControlState::selected);
    return ControlState(s);
}

void Control::setContentHorizontalAlignment(ContentHorizontalAlignment alignment) {
    requireMainThread("Control::setContentHorizontalAlignment");
    if (alignment == horizontalAlignment_) return;
    horizontalAlignment_ = alignment;
    setNeedsLayout();
}

void Control::setContentVerticalAlignment(ContentVerticalAlignment alignment) {
    requireMainThread("Control::setContentVerticalAlignment");
    if (alignment == verticalAlignment_) return;
    verticalAlignment_ = alignment;
    setNeedsLayout();
}

bool Control::beginTracking(Point /*point*/) {
    return true;
}
bool Control::continueTracking(Point /*point*/) {
    return true;
}
void Control::endTracking(Point /*point*/) {}
void Control::cancelTracking() {}

void Control::touchesBegan(Point point) {
    if (!enabled_) return;
    auto self = shared_from_this();
    touchInside_ = true;
    // A false result only stops the tracking hooks; the highlight and the touch events carry on.
    tracking_ = beginTracking(point);
    setHighlighted(true);
    sendActions(ControlEvent::touchDown);
}

void Control::touchesMoved(Point point) {
    if (!enabled_) return;
    auto self = shared_from_this();
    const bool wasInside = touchInside_;
    touchInside_ = pointInside(point);
    if (tracking_) tracking_ = continueTracking(point);
    setHighlighted(touchInside_);
    // Crossing the edge sends two events, the crossing first: leaving sends touchDragExit, then
    // touchDragOutside.
    if (touchInside_ != wasInside)
        sendActions(touchInside_ ? ControlEvent::touchDragEnter : ControlEvent::touchDragExit);
    sendActions(touchInside_ ? ControlEvent::touchDragInside : ControlEvent::touchDragOutside);
}

void Control::touchesEnded(Point point) {
    if (!enabled_) return;
    auto self = shared_from_this();
    touchInside_ = pointInside(point);
    if (tracking_) endTracking(point);
    tracking_ = false;
    setHighlighted(false);
    // Both bits go in one call, so an action registered for both runs once per tap.
    sendActions(touchInside_ ? ControlEvent::touchUpInside | ControlEvent::primaryActionTriggered
                             : ControlEvent::touchUpOutside);
}

// Unlike the other handlers this one does not check enabled_, so a control disabled during a touch
// still resets and sends touchCancel.
void Control::touchesCancelled() {
    auto self = shared_from_this();
    if (tracking_) cancelTracking();
    tracking_ = false;
    touchInside_ = false;
    setHighlighted(false);
    sendActions(ControlEvent::touchCancel);
}

}  // namespace tarvo::ui
