/*
 * Connects a window to its root view controller, the application's shared state and simulated
 * touches. rootAppeared_ links setRootViewController, setHidden and runAppearance: a root gets its
 * appear callbacks when the window is visible, and hiding and showing it again does not repeat
 * them. Rotation is a size transition with extra callbacks before and after. A simulated touch
 * starts at the hit view and climbs the superviews until one takes it, and the result tells
 * whether any did.
 */
#include "tarvo/platform/ui/Window.h"

#include <cmath>

#include "tarvo/platform/foundation/RunLoop.h"
#include "tarvo/platform/ui/Application.h"
#include "tarvo/platform/ui/ViewController.h"

namespace tarvo::ui {

void Window::didConstruct() {
    // Calls the base version so that the window starts hidden without passing through
    // Window::setHidden, which reports changes to the application.
    View::setHidden(true);
    Application::shared().addWindow(std::static_pointer_cast<Window>(shared_from_this()));
}

void Window::setSafeAreaInsets(EdgeInsets insets) {
    requireMainThread("Window::setSafeAreaInsets");
    if (insets == safeAreaInsets_) return;
    safeAreaInsets_ = insets;
    // Every view may read them during layout.
    std::function<void(View&)> mark = [&](View& v) {
        // Marks the whole tree, not just the window, because a nested view's layout may depend on
        // the insets too.
        v.setNeedsLayout();
        for (auto& child : v.subviews()) mark(*child);
    };
    mark(*this);
}

void Window::setRootViewController(std::shared_ptr<ViewController> controller) {
    requireMainThread("Window::setRootViewController");
    if (controller == root_) return;
    // root_ already holds the new controller while the old one's callbacks run; the local variable
    // keeps the old one alive until they are done.
    auto old = std::move(root_);
    root_ = controller;
    const bool visible = !isHidden();
    if (old) {
        // The removal sits between will-disappear and did-disappear. A root that never appeared,
        // or one in a hidden window, is removed without either call.
        if (visible && rootAppeared_) old->beginAppearanceTransition(false, false);
        // A view that has since moved to another superview is left where it is.
        if (auto v = old->viewIfLoaded(); v && v->superview().get() == this) v->removeFromSuperview();
        if (visible && rootAppeared_) old->endAppearanceTransition();
    }
    // Reset even when the new root is null, so that a root set later starts as not yet appeared.
    rootAppeared_ = false;
    if (!controller) return;
    // A hidden window installs the view, with the appearance callbacks, once it is shown.
    if (visible) runAppearance(controller);
}

void Window::runAppearance(const std::shared_ptr<ViewController>& controller) {
    auto keep = shared_from_this();
    controller->loadViewIfNeeded();
    controller->beginAppearanceTransition(true, false);
    auto v = controller->view();
    // A view already in this window keeps its frame and place. A new one fills the window and goes
    // in at index 0, beneath the other subviews.
    if (v->superview().get() != this) {
        v->setFrame(bounds());
        v->setAutoresizingMask(AutoresizingMask::flexibleWidth | AutoresizingMask::flexibleHeight);
        insertSubview(v, 0);
    }
    // Layout finishes before did-appear, so that callback can rely on final frames.
    runLayoutCycle(*this);
    controller->endAppearanceTransition();
    rootAppeared_ = true;
    Application::shared().updateStatusBarAppearance();
}

void Window::makeKeyAndVisible() {
    requireMainThread("Window::makeKeyAndVisible");
    // Key status is requested first, because showing the window may run the root's appearance
    // callbacks straight away.
    makeKey();
    setHidden(false);
}

void Window::makeKey() {
    requireMainThread("Window::makeKey");
    Application::shared().makeKey(std::static_pointer_cast<Window>(shared_from_this()));
}

bool Window::isKeyWindow() const {
    return Application::shared().keyWindow().get() == this;
}

void Window::setHidden(bool hidden) {
    requireMainThread("Window::setHidden");
    const bool was = isHidden();
    View::setHidden(hidden);
    // Setting the same state again neither notifies the application nor touches the root
    // controller.
    if (was == hidden) return;
    auto self = std::static_pointer_cast<Window>(shared_from_this());
    Application::shared().windowBecameVisible(self, !hidden);
    if (!hidden && root_ && !rootAppeared_) runAppearance(root_);
}

void Window::transitionToSize(Size size, double duration, std::function<void()> completion) {
    requireMainThread("Window::transitionToSize");
    auto self = std::static_pointer_cast<Window>(shared_from_this());
    auto coordinator = std::make_shared<TransitionCoordinator>(size, duration);
    std::vector<std::shared_ptr<ViewController>> controllers;
    // The chain from the root through each presented controller is collected first, so a callback
    // that presents or dismisses does not disturb the walk.
    for (auto c = root_; c; c = c->presentedViewController()) controllers.push_back(c);
    // This must come before the animation, since it is here that controllers queue their blocks on
    // the coordinator.
    for (auto& c : controllers) c->viewWillTransition(size, *coordinator);
    View::animate(
        duration,
        [self, size, coordinator] {
            // Only the size changes. Layout runs at the new size before the alongside blocks, so
            // they can read the resulting frames.
            const Rect f = self->frame();
            self->setFrame({f.origin, size});
            self->layoutIfNeeded();
            coordinator->runAlongside();
        },
        [coordinator, completion = std::move(completion)](bool) {
            // The coordinator's completions come before the caller's, so in a rotation they run
            // ahead of the didRotate calls.
            coordinator->runCompletions();
            if (completion) completion();
        });
}

namespace {
bool isLandscape(InterfaceOrientation orientation) {
    return orientation == InterfaceOrientation::landscapeLeft ||
           orientation == InterfaceOrientation::landscapeRight;
}
}  // namespace

void Window::rotateToInterfaceOrientation(InterfaceOrientation orientation, double duration) {
    requireMainThread("Window::rotateToInterfaceOrientation");
    auto& app = Application::shared();
    // Read before the orientation is overwritten below, as both the size swap and the didRotate
    // calls need the old value.
    const InterfaceOrientation from = app.statusBarOrientation();
    std::vector<std::shared_ptr<ViewController>> controllers;
    for (auto c = root_; c; c = c->presentedViewController()) controllers.push_back(c);
    for (auto& c : controllers) c->willRotateToInterfaceOrientation(orientation, duration);
    // Updated after the willRotate calls but before the size transition, so viewWillTransition
    // overrides run with the new orientation already set.
    app.setStatusBarOrientation(orientation);
    app.setDeviceOrientation(orientation);
    Size size = bounds().size;
    // Width and height swap only between portrait and landscape: 320 by 480 becomes 480 by 320,
    // while a turn from one landscape to the other keeps the size.
    if (isLandscape(from) != isLandscape(orientation)) size = {size.height, size.width};
    // The captured list means that the controllers told of the start are also told of the end,
    // even if one is dismissed in between.
    transitionToSize(size, duration, [controllers, from] {
        for (auto& c : controllers) c->didRotateFromInterfaceOrientation(from);
    });
}

bool Window::makeFirstResponder(const std::shared_ptr<View>& responder) {
    requireMainThread("Window::makeFirstResponder");
    auto current = firstResponder();
    if (current == responder) return true;
    firstResponder_ = responder;
    auto& app = Application::shared();
    // The keyboard is announced only when focus starts or ends; moving from one responder to
    // another posts nothing. The hide notice carries the frame shifted down by its own height.
    if (responder && !current)
        app.postKeyboardWillShow(Application::keyboardFrame());
    else if (!responder && current)
        app.postKeyboardWillHide(
            Application::keyboardFrame().offsetBy(0, Application::keyboardFrame().height()));
    return true;
}

// ---- Simulated touches

namespace {

template <class R>
std::shared_ptr<R> firstRecognizer(View& view, const std::function<bool(R&)>& accepts = {}) {
    // Takes the first enabled recogniser of the wanted type; an empty accepts lets any of them
    // through.
    for (auto& recognizer : view.gestureRecognizers()) {
        auto typed = std::dynamic_pointer_cast<R>(recognizer);
        if (typed && typed->isEnabled && (!accepts || accepts(*typed))) return typed;
    }
    return nullptr;
}

}  // namespace

bool Window::tap(Point point) {
    requireMainThread("Window::tap");
    // Keeps the window alive in case a touch handler releases its last other owner.
    auto keep = shared_from_this();
    auto hit = hitTest(point);
    for (auto v = hit; v; v = v->superview()) {
        // A control takes the touch before the recognisers of its own view.
        if (v->tracksTouches()) {
            // Touch methods receive the point in the view's own coordinates, whereas recognisers
            // are sent the point as it was given.
            const Point local = v->convertFrom(point, static_cast<const View*>(nullptr));
            v->touchesBegan(local);
            v->touchesEnded(local);
            return true;
        }
        if (auto recognizer = firstRecognizer<TapGestureRecognizer>(*v)) {
            recognizer->send(GestureState::ended, point);
            return true;
        }
    }
    return false;
}

bool Window::swipe(Point start, SwipeDirection direction) {
    requireMainThread("Window::swipe");
    auto keep = shared_from_this();
    // Unlike tap and pan, this passes over views that track touches and looks only for
    // recognisers.
    for (auto v = hitTest(start); v; v = v->superview()) {
        auto recognizer = firstRecognizer<SwipeGestureRecognizer>(*v, [direction](SwipeGestureRecognizer& r) {
            // Directions are bit masks, so a recogniser set to several directions matches if it
            // shares one bit with the swipe.
            return (std::uint32_t(r.direction) & std::uint32_t(direction)) != 0;
        });
        if (recognizer) {
            recognizer->send(GestureState::ended, start);
            return true;
        }
    }
    return false;
}

bool Window::pan(Point from, Point to, int steps) {
    requireMainThread("Window::pan");
    auto keep = shared_from_this();
    // At least one step is needed, because both the interpolation and the velocity divide by a
    // value based on it.
    steps = std::max(1, steps);
    auto at = [&](int i) {
        // From x = 0 to x = 100 in 4 steps, the moves land on 25, 50, 75 and 100.
        const double t = double(i) / steps;
        return Point{from.x + (to.x - from.x) * t, from.y + (to.y - from.y) * t};
    };
    for (auto v = hitTest(from); v; v = v->superview()) {
        // The recogniser is tried before touch tracking, the reverse of tap, so a view with both
        // handles a drag through its recogniser.
        if (auto recognizer = firstRecognizer<PanGestureRecognizer>(*v)) {
            const double seconds = steps * foundation::RunLoop::kFrame;
            // The speed assumes one step per frame, and it is set before the first event so that
            // handlers can read it from the start.
            recognizer->velocity = {(to.x - from.x) / seconds, (to.y - from.y) / seconds};
            recognizer->send(GestureState::began, from);
            for (int i = 1; i <= steps; ++i) recognizer->send(GestureState::changed, at(i));
            recognizer->send(GestureState::ended, to);
            return true;
        }
        if (v->tracksTouches()) {
            // Each point is converted when it is sent, so a view that moves during the drag still
            // gets it in its current coordinates.
            v->touchesBegan(v->convertFrom(from, static_cast<const View*>(nullptr)));
            for (int i = 1; i <= steps; ++i)
                v->touchesMoved(v->convertFrom(at(i), static_cast<const View*>(nullptr)));
            v->touchesEnded(v->convertFrom(to, static_cast<const View*>(nullptr)));
            return true;
        }
    }
    return false;
}

}  // namespace tarvo::ui
