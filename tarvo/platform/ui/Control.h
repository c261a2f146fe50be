#pragma once

#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "tarvo/platform/foundation/FatalError.h"
#include "tarvo/platform/ui/View.h"

namespace tarvo::ui {

// Events a control sends to its targets (bits as on the mobile framework).
enum class ControlEvent : std::uint32_t {
    touchDown = 1u << 0,
    touchDownRepeat = 1u << 1,
    touchDragInside = 1u << 2,
    touchDragOutside = 1u << 3,
    touchDragEnter = 1u << 4,
    touchDragExit = 1u << 5,
    touchUpInside = 1u << 6,
    touchUpOutside = 1u << 7,
    touchCancel = 1u << 8,
    valueChanged = 1u << 12,
    primaryActionTriggered = 1u << 13,
    editingDidBegin = 1u << 16,
    editingChanged = 1u << 17,
    editingDidEnd = 1u << 18,
    editingDidEndOnExit = 1u << 19,
    allTouchEvents = 0x00000FFFu,
    allEditingEvents = 0x000F0000u,
    allEvents = 0xFFFFFFFFu,
};
constexpr ControlEvent operator|(ControlEvent a, ControlEvent b) {
    return ControlEvent(std::uint32_t(a) | std::uint32_t(b));
}
constexpr bool intersects(ControlEvent a, ControlEvent b) {
    return (std::uint32_t(a) & std::uint32_t(b)) != 0;
}

// State bits; `normal` is none of them.
enum class ControlState : std::uint32_t {
    normal = 0,
    highlighted = 1u << 0,
    disabled = 1u << 1,
    selected = 1u << 2,
    focused = 1u << 3,
};
constexpr ControlState operator|(ControlState a, ControlState b) {
    return ControlState(std::uint32_t(a) | std::uint32_t(b));
}

enum class ContentHorizontalAlignment { center, left, right, fill, leading, trailing };
enum class ContentVerticalAlignment { center, top, bottom, fill };

// A view that turns touches into actions sent to targets. Targets are held weakly and run in the order
// they were added; an action whose target is gone is skipped. A disabled control ignores touches.
class Control : public View {
  public:
    using View::View;
    static std::shared_ptr<Control> create(const Rect& frame = {}) { return make<Control>(frame); }

    // `action` is a member of the target's class taking nothing, or the sender (as a shared pointer or
    // a reference) of the control's class or any of its bases: `&Controller::save` with `void save(const
    // std::shared_ptr<Button>&)`. Adding the same target and action again only adds the events.
    template <class T, class C>
    void addTarget(const std::shared_ptr<T>& target, void (C::*action)(), ControlEvent events) {
        static_assert(std::is_base_of_v<C, T>);
        std::weak_ptr<T> weak = target;
        addEntry(target.get(), weak, actionKey(action), events, [weak, action](Control&) {
            if (auto t = weak.lock()) (t.get()->*action)();
        });
    }
    template <class T, class C, class S>
    void addTarget(const std::shared_ptr<T>& target, void (C::*action)(const std::shared_ptr<S>&),
                   ControlEvent events) {
        static_assert(std::is_base_of_v<C, T>);
        static_assert(std::is_base_of_v<View, S>);
        std::weak_ptr<T> weak = target;
        addEntry(target.get(), weak, actionKey(action), events, [weak, action](Control& sender) {
            auto t = weak.lock();
            if (!t) return;
            auto typed = std::dynamic_pointer_cast<S>(sender.shared_from_this());
            if (!typed)
                foundation::fatalError("Control: the sender does not match the action's parameter type");
            (t.get()->*action)(typed);
        });
    }
    template <class T, class C, class S>
    requires std::is_base_of_v<View, S>
    void addTarget(const std::shared_ptr<T>& target, void (C::*action)(S&), ControlEvent events) {
        static_assert(std::is_base_of_v<C, T>);
        std::weak_ptr<T> weak = target;
        addEntry(target.get(), weak, actionKey(action), events, [weak, action](Control& sender) {
            auto t = weak.lock();
            if (!t) return;
            auto* typed = dynamic_cast<S*>(&sender);
            if (!typed)
                foundation::fatalError("Control: the sender does not match the action's parameter type");
            (t.get()->*action)(*typed);
        });
    }
    // A closure with no target; it must capture its owner weakly itself.
    void addAction(std::function<void(Control& sender)> action, ControlEvent events);
    // Removes every action of `target` for any of `events`.
    void removeTarget(const void* target, ControlEvent events = ControlEvent::allEvents);
    // Live targets, in registration order, with actions for any of `events`.
    std::vector<const void*> allTargets() const;
    std::size_t actionCount(ControlEvent events) const;

    // Runs the actions registered for any of `events` now, in registration order.
    virtual void sendActions(ControlEvent events);

    bool isEnabled() const { return enabled_; }
    virtual void setEnabled(bool enabled);
    bool isSelected() const { return selected_; }
    virtual void setSelected(bool selected);
    bool isHighlighted() const { return highlighted_; }
    virtual void setHighlighted(bool highlighted);
    ControlState state() const;

    bool isTracking() const { return tracking_; }
    bool isTouchInside() const { return touchInside_; }

    ContentHorizontalAlignment contentHorizontalAlignment() const { return horizontalAlignment_; }
    void setContentHorizontalAlignment(ContentHorizontalAlignment alignment);
    ContentVerticalAlignment contentVerticalAlignment() const { return verticalAlignment_; }
    void setContentVerticalAlignment(ContentVerticalAlignment alignment);

    // Touch tracking hooks (points in this control's bounds space). Returning false from begin or
    // continue stops tracking for the rest of the touch.
    virtual bool beginTracking(Point point);
    virtual bool continueTracking(Point point);
    virtual void endTracking(Point point);
    virtual void cancelTracking();

    // The touch sequence the event simulation drives.
    bool tracksTouches() const override { return enabled_; }
    void touchesBegan(Point point) override;
    void touchesMoved(Point point) override;
    void touchesEnded(Point point) override;
    void touchesCancelled() override;

  protected:
    // Called after any state bit changed.
    virtual void stateDidChange() {}

  private:
    struct Entry {
        const void* target;
        std::string key;
        ControlEvent events;
        bool hasTarget;
        std::function<void(Control&)> invoke;
        std::weak_ptr<void> liveness;
    };
    template <class P>
    static std::string actionKey(P action) {
        std::string key(sizeof(P), '\0');
        std::memcpy(key.data(), &action, sizeof(P));
        return key;
    }
    void addEntry(const void* target, std::weak_ptr<void> liveness, std::string key, ControlEvent events,
                  std::function<void(Control&)> invoke);

    std::vector<Entry> entries_;
    ContentHorizontalAlignment horizontalAlignment_ = ContentHorizontalAlignment::center;
    ContentVerticalAlignment verticalAlignment_ = ContentVerticalAlignment::center;
    bool enabled_ = true;
    bool selected_ = false;
    bool highlighted_ = false;
    bool tracking_ = false;
    bool touchInside_ = false;
};

}  // namespace tarvo::ui
