/*
 * Keeps a stack of view controllers in step with the navigation bar's items and with the top
 * controller's view inside the container's root view. Pushes and pops change `stack_` and the bar
 * at once. On screen they open the appearance transitions, install the new top view, lay out the
 * window and leave the closing calls to a main run loop timer; off screen they finish before
 * returning. `setViewControllers` swaps the whole stack and closes its transitions without a
 * timer. Layout passes come back through `viewDidLayoutSubviews`, which frames the bar and the top
 * view again.
 */
#include "tarvo/platform/ui/NavigationController.h"

#include <algorithm>

#include "tarvo/platform/foundation/FatalError.h"
#include "tarvo/platform/foundation/RunLoop.h"
#include "tarvo/platform/ui/NavigationBar.h"
#include "tarvo/platform/ui/NavigationItem.h"
#include "tarvo/platform/ui/Screen.h"
#include "tarvo/platform/ui/Window.h"

namespace tarvo::ui {

// The push needs `shared_from_this`, which does not work inside a constructor, so the root
// controller waits in `pendingRoot_` until this hook.
void NavigationController::didConstruct() {
    if (auto root = std::move(pendingRoot_)) pushViewController(std::move(root), false);
}

// Walks the chain of presented controllers to its end: when the top presents B and B presents C,
// the result is C. An empty stack gives null.
std::shared_ptr<ViewController> NavigationController::visibleViewController() const {
    auto top = topViewController();
    if (!top) return nullptr;
    auto shown = top;
    while (auto presented = shown->presented_) shown = presented;
    return shown;
}

// Builds the bar on first use, so it can be asked for before the view is loaded. Its width starts
// as the screen's; `layoutBar` later fits it to the root view.
NavigationBar& NavigationController::navigationBar() {
    if (!bar_) {
        bar_ = make<NavigationBar>(Rect{0, 0, Screen::main().bounds().width(), NavigationBar::kHeight});
        bar_->setAutoresizingMask(AutoresizingMask::flexibleWidth);
        std::vector<std::shared_ptr<NavigationItem>> items;
        for (auto& c : stack_) items.push_back(c->navigationItemPtr());
        bar_->setItems(std::move(items));
    }
    return *bar_;
}

void NavigationController::setNavigationBarHidden(bool hidden, bool /*animated*/) {
    barHidden_ = hidden;
    navigationBar().setHidden(hidden);
    // A top view kept below the bar follows it.
    if (auto root = viewIfLoaded()) root->setNeedsLayout();
}

void NavigationController::loadView() {
    auto root = View::create(Screen::main().bounds());
    setView(root);
    // The root view is set before this because `installTopView` returns early without one. The bar
    // goes in afterwards, which puts it in front of the top view.
    if (auto top = topViewController()) installTopView(top);
    root->addSubview(std::static_pointer_cast<View>(navigationBar().shared_from_this()));
}

// Both frames are compared before they are set, so a pass in which nothing moved sets no frame. A
// top view whose superview is not the root is left alone.
void NavigationController::viewDidLayoutSubviews() {
    layoutBar();
    auto top = topViewController();
    auto root = viewIfLoaded();
    if (!top || !root) return;
    if (auto v = top->viewIfLoaded(); v && v->superview() == root) {
        const Rect f = topViewFrame(*top);
        if (v->frame() != f) v->setFrame(f);
    }
}

Rect NavigationController::topViewFrame(const ViewController& controller) {
    auto root = viewIfLoaded();
    if (!root) return Rect::zero();
    Rect f = root->bounds();
    const bool underTop = (static_cast<unsigned>(controller.edgesForExtendedLayout) &
                           static_cast<unsigned>(RectEdge::top)) != 0;
    if (!underTop && bar_ && !barHidden_) {
        // Bounds of 390 by 844 with a top inset of 47 put the bar's bottom at 91, so the view gets
        // y 91 and height 753. The clamp at zero covers a root shorter than that.
        const double barBottom = root->safeAreaInsets().top + NavigationBar::kHeight;
        f = {f.minX(), f.minY() + barBottom, f.width(), std::max(0.0, f.height() - barBottom)};
    }
    return f;
}

// Uses the same inset as `topViewFrame`, so bar and view meet without a gap. A hidden bar is
// framed too, ready to be shown again.
void NavigationController::layoutBar() {
    auto root = viewIfLoaded();
    if (!root || !bar_) return;
    const Rect b = root->bounds();
    const Rect f{b.minX(), b.minY() + root->safeAreaInsets().top, b.width(), NavigationBar::kHeight};
    if (bar_->frame() != f) bar_->setFrame(f);
}

StatusBarStyle NavigationController::preferredStatusBarStyle() const {
    auto top = topViewController();
    return top ? top->preferredStatusBarStyle() : StatusBarStyle::defaultStyle;
}

bool NavigationController::isOnScreen() {
    auto root = viewIfLoaded();
    return root && root->window();
}

void NavigationController::installTopView(const std::shared_ptr<ViewController>& controller) {
    auto root = viewIfLoaded();
    if (!root) return;
    auto v = controller->view();
    v->setFrame(topViewFrame(*controller));
    v->setAutoresizingMask(AutoresizingMask::flexibleWidth | AutoresizingMask::flexibleHeight);
    // Once the bar is in the root view, the new view has to go behind it; a plain add would cover
    // the bar.
    if (bar_ && bar_->superview() == root)
        root->insertSubview(v, std::static_pointer_cast<View>(bar_->shared_from_this()), false);
    else
        root->addSubview(v);
}

void NavigationController::pushViewController(std::shared_ptr<ViewController> controller, bool animated) {
    if (!controller) return;
    if (std::find(stack_.begin(), stack_.end(), controller) != stack_.end())
        foundation::fatalError("Pushing the same view controller instance more than once is not supported");
    auto self = std::static_pointer_cast<NavigationController>(shared_from_this());
    auto old = topViewController();
    addChild(controller);
    stack_.push_back(controller);
    navigationBar().pushItem(controller->navigationItemPtr());
    // Without a window there is no transition to report. The views are swapped at once if the root
    // is loaded; otherwise `loadView` installs whichever controller is on top by then.
    if (!isOnScreen()) {
        if (isViewLoaded()) {
            if (old && old->viewIfLoaded()) old->viewIfLoaded()->removeFromSuperview();
            installTopView(controller);
        }
        controller->didMove(self);
        return;
    }
    controller->loadViewIfNeeded();
    if (old) old->beginAppearanceTransition(false, animated);
    controller->beginAppearanceTransition(true, animated);
    installTopView(controller);
    if (auto w = viewIfLoaded()->window()) View::runLayoutCycle(*w);
    foundation::RunLoop::main().addTimer(animated ? kTransitionDuration : 0, [self, old, controller] {
        // The stack may have changed before the timer fires. If `old` is on top again its view
        // must stay, and if it has left the stack, the call that removed it deals with its view.
        if (old && std::find(self->stack_.begin(), self->stack_.end(), old) != self->stack_.end()) {
            if (auto v = old->viewIfLoaded(); v && old != self->topViewController()) v->removeFromSuperview();
        }
        if (old) old->endAppearanceTransition();
        controller->endAppearanceTransition();
        controller->didMove(self);
    });
}

std::shared_ptr<ViewController> NavigationController::popViewController(bool animated) {
    if (stack_.size() < 2) return nullptr;
    // The target is the controller just below the top, so the returned list holds exactly one.
    auto popped = popToViewController(stack_[stack_.size() - 2], animated);
    return popped.empty() ? nullptr : popped.front();
}

std::vector<std::shared_ptr<ViewController>> NavigationController::popToRootViewController(bool animated) {
    if (stack_.empty()) return {};
    return popToViewController(stack_.front(), animated);
}

std::vector<std::shared_ptr<ViewController>> NavigationController::popToViewController(
    const std::shared_ptr<ViewController>& controller, bool animated) {
    auto it = std::find(stack_.begin(), stack_.end(), controller);
    if (it == stack_.end() || it + 1 == stack_.end()) return {};
    auto self = std::static_pointer_cast<NavigationController>(shared_from_this());
    // With A, B, C and D stacked, popping to B returns C and D in that order, drops two bar items
    // and leaves B on top.
    std::vector<std::shared_ptr<ViewController>> popped(it + 1, stack_.end());
    auto old = stack_.back();
    // `controller` may refer to an element of `stack_`, as it does when `popViewController` calls.
    // Erasing only what follows it keeps that reference valid, and the timer's lambda holds its
    // own copy.
    stack_.erase(it + 1, stack_.end());
    for (std::size_t i = 0; i < popped.size(); ++i) navigationBar().popItem();
    // On screen this runs from the timer, so popped controllers keep their parent until the
    // transition closes. The captured copies keep them and the container alive until then.
    auto finish = [self, popped] {
        for (auto& c : popped) {
            c->willMove(nullptr);
            if (auto v = c->viewIfLoaded(); v && v->superview() == self->viewIfLoaded())
                v->removeFromSuperview();
            c->removeFromParent();
        }
    };
    if (!isOnScreen()) {
        if (isViewLoaded()) {
            if (auto v = old->viewIfLoaded()) v->removeFromSuperview();
            installTopView(controller);
        }
        finish();
        return popped;
    }
    controller->loadViewIfNeeded();
    old->beginAppearanceTransition(false, animated);
    controller->beginAppearanceTransition(true, animated);
    installTopView(controller);
    if (auto w = viewIfLoaded()->window()) View::runLayoutCycle(*w);
    foundation::RunLoop::main().addTimer(animated ? kTransitionDuration : 0, [old, controller, finish] {
        if (auto v = old->viewIfLoaded()) v->removeFromSuperview();
        old->endAppearanceTransition();
        finish();
        controller->endAppearanceTransition();
    });
    return popped;
}

void NavigationController::setViewControllers(std::vector<std::shared_ptr<ViewController>> controllers,
                                              bool animated) {
    auto self = std::static_pointer_cast<NavigationController>(shared_from_this());
    auto old = topViewController();
    auto next = controllers.empty() ? nullptr : controllers.back();
    // Replacing the controllers beneath an unchanged top makes no appearance calls.
    const bool onScreen = isOnScreen() && old != next;
    if (onScreen && old) old->beginAppearanceTransition(false, animated);
    // The loop walks a copy, so a callback that touches `stack_` cannot invalidate it.
    for (auto& c : std::vector(stack_)) {
        if (std::find(controllers.begin(), controllers.end(), c) != controllers.end()) continue;
        c->willMove(nullptr);
        if (auto v = c->viewIfLoaded(); v && v->superview() == viewIfLoaded()) v->removeFromSuperview();
        c->removeFromParent();
    }
    stack_.clear();
    std::vector<std::shared_ptr<NavigationItem>> items;
    for (auto& c : controllers) {
        if (c->parent().get() != this) {
            addChild(c);
            c->didMove(self);
        }
        stack_.push_back(c);
        items.push_back(c->navigationItemPtr());
    }
    navigationBar().setItems(std::move(items));
    // Covers an old top that stays in the stack lower down; one that left lost its view in the
    // loop above.
    if (old && old != next && isViewLoaded())
        if (auto v = old->viewIfLoaded(); v && v->superview() == viewIfLoaded()) v->removeFromSuperview();
    if (!next || !isViewLoaded()) {
        // An emptied stack has no incoming view, but the transition opened for `old` still has to
        // be closed.
        if (onScreen && old) old->endAppearanceTransition();
        return;
    }
    next->loadViewIfNeeded();
    if (onScreen) next->beginAppearanceTransition(true, animated);
    installTopView(next);
    if (onScreen) {
        if (auto w = viewIfLoaded()->window()) View::runLayoutCycle(*w);
        if (old) old->endAppearanceTransition();
        next->endAppearanceTransition();
    }
}

}  // namespace tarvo::ui
