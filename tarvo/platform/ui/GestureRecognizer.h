#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <type_traits>
#include <vector>

#include "tarvo/platform/ui/Geometry.h"
#include "tarvo/platform/ui/Make.h"

namespace tarvo::ui {

class View;

enum class GestureState { possible, began, changed, ended, cancelled, failed };

// Recognises a gesture on its view and sends its action to weakly held targets, in registration order.
class GestureRecognizer : public std::enable_shared_from_this<GestureRecognizer> {
  public:
    GestureRecognizer() = default;
    virtual ~GestureRecognizer() = default;
    GestureRecognizer(const GestureRecognizer&) = delete;
    GestureRecognizer& operator=(const GestureRecognizer&) = delete;

    // `target` is held weakly; the action does nothing once it is gone.
    template <class T, class C>
    void addTarget(const std::shared_ptr<T>& target, void (C::*action)(GestureRecognizer&)) {
        static_assert(std::is_base_of_v<C, T>);
        std::weak_ptr<T> weak = target;
        addAction(target.get(), [weak, action](GestureRecognizer& r) {
            if (auto t = weak.lock()) (t.get()->*action)(r);
        });
    }
    template <class T, class C>
    void addTarget(const std::shared_ptr<T>& target, void (C::*action)()) {
        static_assert(std::is_base_of_v<C, T>);
        std::weak_ptr<T> weak = target;
        addAction(target.get(), [weak, action](GestureRecognizer&) {
            if (auto t = weak.lock()) (t.get()->*action)();
        });
    }
    // A plain closure; it must capture its owner weakly itself.
    void addAction(const void* target, std::function<void(GestureRecognizer&)> action);
    void removeTarget(const void* target);

    std::shared_ptr<View> view() const { return view_.lock(); }
    GestureState state() const { return state_; }
    bool isEnabled = true;
    bool cancelsTouchesInView = true;

    // Where the gesture is, in `view`'s bounds space (the window's with nullptr).
    Point location(const View* in) const;
    Point location(const std::shared_ptr<View>& in) const { return location(in.get()); }

    // Moves to `state` at a window point and sends the action (used by the event simulation).
    void send(GestureState state, Point windowPoint);

  private:
    friend class View;
    std::weak_ptr<View> view_;
    GestureState state_ = GestureState::possible;
    Point windowPoint_;
    struct Entry {
        const void* target;
        std::function<void(GestureRecognizer&)> action;
    };
    std::vector<Entry> targets_;
};

class TapGestureRecognizer : public GestureRecognizer {
  public:
    template <class T, class C, class A>
    static std::shared_ptr<TapGestureRecognizer> create(const std::shared_ptr<T>& target, A C::*action) {
        auto recognizer = std::make_shared<TapGestureRecognizer>();
        recognizer->addTarget(target, action);
        return recognizer;
    }
    static std::shared_ptr<TapGestureRecognizer> create() { return std::make_shared<TapGestureRecognizer>(); }
    int numberOfTapsRequired = 1;
};

enum class SwipeDirection : std::uint32_t { right = 1, left = 2, up = 4, down = 8 };

class SwipeGestureRecognizer : public GestureRecognizer {
  public:
    template <class T, class C, class A>
    static std::shared_ptr<SwipeGestureRecognizer> create(const std::shared_ptr<T>& target, A C::*action) {
        auto recognizer = std::make_shared<SwipeGestureRecognizer>();
        recognizer->addTarget(target, action);
        return recognizer;
    }
    static std::shared_ptr<SwipeGestureRecognizer> create() {
        return std::make_shared<SwipeGestureRecognizer>();
    }
    SwipeDirection direction = SwipeDirection::right;
};

class PanGestureRecognizer : public GestureRecognizer {
  public:
    template <class T, class C, class A>
    static std::shared_ptr<PanGestureRecognizer> create(const std::shared_ptr<T>& target, A C::*action) {
        auto recognizer = std::make_shared<PanGestureRecognizer>();
        recognizer->addTarget(target, action);
        return recognizer;
    }
    static std::shared_ptr<PanGestureRecognizer> create() { return std::make_shared<PanGestureRecognizer>(); }
    // The movement since the gesture began, in `view`'s space (the window's with nullptr).
    Point translation(const View* in) const;
    Point translation(const std::shared_ptr<View>& in) const { return translation(in.get()); }
    void setTranslation(Point translation, const View* in);
    // Points per second, in window space.
    Point velocity;

  private:
    friend class GestureRecognizer;
    Point startPoint_;
};

}  // namespace tarvo::ui
