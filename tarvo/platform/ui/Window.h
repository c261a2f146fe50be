#pragma once

#include <functional>
#include <memory>

#include "tarvo/platform/ui/GestureRecognizer.h"
#include "tarvo/platform/ui/View.h"

namespace tarvo::ui {

class ViewController;
enum class InterfaceOrientation;

// The root of a view tree. Holds the root view controller, the first responder and the safe-area
// insets (settable, so tests can play a notched phone), and takes simulated touches at window points.
// Hidden until shown; build with `Window::create` so the application knows it.
class Window : public View {
  public:
    using View::View;
    static std::shared_ptr<Window> create(const Rect& frame) { return make<Window>(frame); }
    // Registers with the application; a new window starts hidden, as on the platform.
    void didConstruct() override;

    EdgeInsets safeAreaInsets() const override { return safeAreaInsets_; }
    void setSafeAreaInsets(EdgeInsets insets);

    double windowLevel = 0;  // normal

    // Installs `controller`'s view to fill the window. On a visible window the order is will-appear,
    // the view joins, a layout pass, did-appear; a hidden one does that when it is shown.
    std::shared_ptr<ViewController> rootViewController() const { return root_; }
    void setRootViewController(std::shared_ptr<ViewController> controller);
    void makeKeyAndVisible();
    void makeKey();
    bool isKeyWindow() const;
    void setHidden(bool hidden) override;

    // A size change: `viewWillTransition` on the root (and what it presents) with a coordinator, the
    // resize inside an animation of `duration`, a layout pass, then the coordinator's completions once
    // the animation is over (through the clock).
    void transitionToSize(Size size, double duration = 0.3, std::function<void()> completion = {});

    // A device rotation (tests): `willRotateToInterfaceOrientation` on the root and what it presents,
    // the status bar and device orientations move, the window takes the new size (width and height
    // swapped between portrait and landscape) like `transitionToSize`, then
    // `didRotateFromInterfaceOrientation` with the old orientation once the size change is over.
    void rotateToInterfaceOrientation(InterfaceOrientation orientation, double duration = 0.3);

    std::shared_ptr<View> firstResponder() const { return firstResponder_.lock(); }
    // Replaces the first responder (none with nullptr). Becoming the first one posts keyboard
    // will-show; resigning the last one posts will-hide.
    bool makeFirstResponder(const std::shared_ptr<View>& responder);

    // ---- Simulated touches at window points. Each returns whether something took the touch.
    // A control at the hit view tracks the touch (before its own recognisers); otherwise the first
    // enabled tap recogniser of the hit view and then of its ancestors fires, deepest first (a control
    // met on the way up takes it instead).
    bool tap(Point point);
    // The first swipe recogniser (deepest first) whose direction includes `direction`.
    bool swipe(Point start, SwipeDirection direction);
    // A pan from `from` to `to` in `steps` moves: the deepest pan recogniser gets began, changed per
    // step and ended; without one, a control there tracks the moves.
    bool pan(Point from, Point to, int steps = 4);

  private:
    void runAppearance(const std::shared_ptr<ViewController>& controller);

    EdgeInsets safeAreaInsets_;
    std::weak_ptr<View> firstResponder_;
    std::shared_ptr<ViewController> root_;
    bool rootAppeared_ = false;
};

}  // namespace tarvo::ui
