/*
 * Runs a view controller's life: lazy view loading, parent and child links, modal presentation,
 * and the appearance callbacks that go with them. Appearance works in pairs:
 * beginAppearanceTransition records the direction and the children it reached, and
 * endAppearanceTransition works from that record. present and dismiss act on the topmost ancestor,
 * begin the transition at once and leave its end to a timer on the main run loop. Until that timer
 * fires after a dismissal, the presentation links stay set. TransitionCoordinator only queues
 * blocks; whoever drives a size change runs them.
 */
#include "tarvo/platform/ui/ViewController.h"

#include <algorithm>

#include "tarvo/platform/foundation/Log.h"
#include "tarvo/platform/foundation/RunLoop.h"
#include "tarvo/platform/ui/Application.h"
#include "tarvo/platform/ui/NavigationController.h"
#include "tarvo/platform/ui/NavigationItem.h"
#include "tarvo/platform/ui/Screen.h"
#include "tarvo/platform/ui/View.h"
#include "tarvo/platform/ui/Window.h"

namespace tarvo::ui {

// ---- TransitionCoordinator

bool TransitionCoordinator::animate(Block alongside, Block completion) {
    // Empty blocks are dropped here, so the run functions can call each stored block without
    // testing it.
    if (alongside) alongside_.push_back(std::move(alongside));
    if (completion) completions_.push_back(std::move(completion));
    return true;
}

void TransitionCoordinator::runAlongside() {
    // The list is taken out before any block runs, because a block gets the coordinator and may
    // call animate again. Such a late block lands in the emptied member, not in the vector being
    // iterated, and waits for another run.
    auto blocks = std::move(alongside_);
    alongside_.clear();
    for (auto& block : blocks) block(*this);
}

void TransitionCoordinator::runCompletions() {
    auto blocks = std::move(completions_);
    completions_.clear();
    for (auto& block : blocks) block(*this);
}

// ---- ViewController

ViewController::ViewController() = default;

ViewController::~ViewController() {
    for (auto& child : children_) child->parent_.reset();
}

std::shared_ptr<View> ViewController::view() {
    loadViewIfNeeded();
    return view_;
}

void ViewController::loadViewIfNeeded() {
    // loading_ stops recursion when a loadView override asks for view(): the inner call returns
    // whatever is installed so far, which may be null.
    if (view_ || loading_) return;
    loading_ = true;
    loadView();
    // An override of loadView may return without installing a view; this fallback ensures
    // viewDidLoad finds one.
    if (!view_) setView(View::create(Screen::main().bounds()));
    loading_ = false;
    viewDidLoad();
}

void ViewController::setView(std::shared_ptr<View> view) {
    if (view_ == view) return;
    // The outgoing view may be held elsewhere, so its link back to this controller is cut before
    // it is replaced.
    if (view_) view_->setOwningViewController({});
    view_ = std::move(view);
    if (view_) view_->setOwningViewController(weak_from_this());
}

void ViewController::loadView() {
    setView(View::create(Screen::main().bounds()));
}

void ViewController::setTitle(std::optional<std::string> title) {
    title_ = title;
    navigationItem().title = std::move(title);
}

// ---- Containment

void ViewController::addChild(std::shared_ptr<ViewController> child) {
    if (!child || child.get() == this) return;
    auto self = shared_from_this();
    // Adding a child to the parent it already has changes nothing: no second willMove and no
    // change of order.
    if (child->parent().get() == this) return;
    // A child has one parent at a time. The old parent lets go first, so the child gets
    // didMove(nullptr) before the willMove for its new parent.
    if (child->parent()) child->removeFromParent();
    child->willMove(self);
    child->parent_ = self;
    children_.push_back(std::move(child));
}

void ViewController::removeFromParent() {
    auto parent = this->parent();
    if (!parent) return;
    // The parent's list may hold the last reference, so self keeps this object alive through the
    // erase and the didMove call.
    auto self = shared_from_this();
    std::erase(parent->children_, self);
    parent_.reset();
    didMove(nullptr);
}

void ViewController::beginAppearanceTransition(bool isAppearing, bool animated) {
    // Holds the controller while overridable callbacks run, since one of them may drop its last
    // other owner.
    auto self = shared_from_this();
    lastTransition_ = isAppearing;
    lastAnimated_ = animated;
    appearing_ = isAppearing;
    if (isAppearing)
        viewWillAppear(animated);
    else
        viewWillDisappear(animated);
    // Cleared before the early return below, so that an end never reaches children left over from
    // an earlier transition.
    forwarded_.clear();
    if (!shouldAutomaticallyForwardAppearanceMethods()) return;
    // A copy is walked because a child's callback may add or remove children.
    for (auto& child : std::vector(children_)) {
        auto childView = child->viewIfLoaded();
        // Only children whose view is loaded and lies inside this view take part. Asking
        // viewIfLoaded keeps the check itself from loading a view.
        if (!childView || !view_ || !childView->isDescendant(*view_)) continue;
        forwarded_.push_back(child);
        child->beginAppearanceTransition(isAppearing, animated);
    }
}

void ViewController::endAppearanceTransition() {
    // Without an earlier begin there is no direction to finish, so the call does nothing. The
    // value is kept afterwards, so a further end repeats the did-callback.
    if (!lastTransition_) return;
    auto self = shared_from_this();
    const bool isAppearing = *lastTransition_;
    if (isAppearing)
        viewDidAppear(lastAnimated_);
    else
        viewDidDisappear(lastAnimated_);
    // The children that saw the begin see the end.
    for (auto& weak : std::vector(forwarded_))
        if (auto child = weak.lock()) child->endAppearanceTransition();
}

// ---- Navigation

std::shared_ptr<NavigationController> ViewController::navigationController() const {
    for (auto p = parent(); p; p = p->parent())
        if (auto nav = std::dynamic_pointer_cast<NavigationController>(p)) return nav;
    return nullptr;
}

NavigationItem& ViewController::navigationItem() {
    return *navigationItemPtr();
}

std::shared_ptr<NavigationItem> ViewController::navigationItemPtr() {
    if (!navigationItem_) {
        navigationItem_ = std::make_shared<NavigationItem>();
        navigationItem_->title = title_;
    }
    return navigationItem_;
}

// ---- Presentation

std::shared_ptr<ViewController> ViewController::presentationContext() {
    auto context = shared_from_this();
    while (auto p = context->parent()) context = p;
    return context;
}

std::shared_ptr<Window> ViewController::hostWindow() {
    // Reads view_ directly, so asking for the window never loads a view; the answer is null while
    // the topmost view is not loaded.
    auto context = presentationContext();
    return context->view_ ? context->view_->window() : nullptr;
}

std::shared_ptr<ViewController> ViewController::presentedViewController() const {
    for (auto c = std::const_pointer_cast<ViewController>(shared_from_this()); c; c = c->parent())
        if (c->presented_) return c->presented_;
    return nullptr;
}

std::shared_ptr<ViewController> ViewController::presentingViewController() const {
    for (auto c = std::const_pointer_cast<ViewController>(shared_from_this()); c; c = c->parent())
        if (auto p = c->presenting_.lock()) return p;
    return nullptr;
}

namespace {

// Decides whether the presenter gets disappear and appear callbacks. With other styles, including
// the default automatic, it gets none.
bool coversPresenter(ModalPresentationStyle style) {
    return style == ModalPresentationStyle::fullScreen || style == ModalPresentationStyle::currentContext;
}

}  // namespace

// All checks come before the first change of state, so a refused call leaves both controllers as
// they were; its completion is not called.
void ViewController::present(std::shared_ptr<ViewController> controller, bool animated,
                             std::function<void()> completion) {
    if (!controller) return;
    auto context = presentationContext();
    auto window = hostWindow();
    if (!window) {
        foundation::log(
            "Warning: attempt to present a view controller whose presenter's view is not in the window "
            "hierarchy");
        return;
    }
    if (context->presented_) {
        foundation::log("Warning: attempt to present a view controller on one which is already presenting");
        return;
    }
    if (controller->presenting_.lock() || controller->parent()) {
        foundation::log(
            "Warning: attempt to present a view controller that is already presented or contained");
        return;
    }
    // The presenter owns the presented controller and the link back is weak, so the pair forms no
    // ownership cycle.
    context->presented_ = controller;
    controller->presenting_ = context;
    controller->beingPresented_ = true;
    const bool covers = coversPresenter(controller->modalPresentationStyle);
    // Loading comes before the appearance calls, so viewDidLoad runs ahead of viewWillAppear.
    controller->loadViewIfNeeded();
    if (covers) context->beginAppearanceTransition(false, animated);
    controller->beginAppearanceTransition(true, animated);
    auto root = controller->view();
    root->setFrame(window->bounds());
    root->setAutoresizingMask(AutoresizingMask::flexibleWidth | AutoresizingMask::flexibleHeight);
    window->addSubview(root);
    View::runLayoutCycle(*window);
    std::weak_ptr<ViewController> weakContext = context;
    // An unanimated presentation takes the same route with a delay of 0. The block keeps the
    // presented controller alive until it fires, but holds the presenter weakly.
    foundation::RunLoop::main().addTimer(
        animated ? kTransitionDuration : 0,
        [controller, weakContext, covers, completion = std::move(completion)] {
            controller->beingPresented_ = false;
            if (auto ctx = weakContext.lock(); ctx && covers) ctx->endAppearanceTransition();
            controller->endAppearanceTransition();
            if (completion) completion();
        });
}

// If the context presents something, that is what goes, even when the context was itself
// presented. Otherwise the call passes to the presenter, whose presented slot holds this context.
void ViewController::dismiss(bool animated, std::function<void()> completion) {
    auto context = presentationContext();
    auto target = context->presented_;
    if (!target) {
        // Asked of the presented controller itself: its presenter dismisses it.
        if (auto presenter = context->presenting_.lock()) presenter->dismiss(animated, std::move(completion));
        return;
    }
    // A repeated call during a running dismissal is ignored, along with its completion.
    if (target->beingDismissed_) return;
    // Whatever the target presents goes with it, top first.
    std::vector<std::shared_ptr<ViewController>> chain{target};
    while (chain.back()->presented_) chain.push_back(chain.back()->presented_);
    // Marked before any callback runs, so viewWillDisappear can see the flag on the whole chain.
    for (auto& c : chain) c->beingDismissed_ = true;
    const bool covers = coversPresenter(target->modalPresentationStyle);
    // When the root presents A and A presents B, the chain is {A, B}; walking it backwards tells B
    // first, then A.
    for (auto it = chain.rbegin(); it != chain.rend(); ++it)
        (*it)->beginAppearanceTransition(false, animated);
    if (covers) context->beginAppearanceTransition(true, animated);
    std::weak_ptr<ViewController> weakContext = context;
    foundation::RunLoop::main().addTimer(animated ? kTransitionDuration : 0,
                                         [chain, weakContext, covers, completion = std::move(completion)] {
                                             // For each controller the view leaves the window
                                             // before the did-disappear call, and the links are
                                             // cut last. The captured chain owns the controllers,
                                             // so clearing presented_ does not destroy one still
                                             // in use here.
                                             for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
                                                 auto& c = *it;
                                                 if (auto v = c->viewIfLoaded()) v->removeFromSuperview();
                                                 c->endAppearanceTransition();
                                                 c->beingDismissed_ = false;
                                                 c->presented_.reset();
                                                 c->presenting_.reset();
                                             }
                                             if (auto ctx = weakContext.lock()) {
                                                 if (ctx->presented_ == chain.front())
                                                     ctx->presented_.reset();
                                                 if (covers) ctx->endAppearanceTransition();
                                             }
                                             // Runs after the context's slot has been released, so
                                             // the completion can present another controller.
                                             if (completion) completion();
                                         });
}

void ViewController::setNeedsStatusBarAppearanceUpdate() {
    Application::shared().updateStatusBarAppearance();
}

void ViewController::viewWillTransition(Size size, TransitionCoordinator& coordinator) {
    // The same coordinator goes down the tree, so blocks queued at different levels run together.
    for (auto& child : std::vector(children_)) child->viewWillTransition(size, coordinator);
}

std::uint32_t ViewController::supportedInterfaceOrientations() const {
    return (1u << static_cast<int>(InterfaceOrientation::portrait)) |
           (1u << static_cast<int>(InterfaceOrientation::landscapeLeft)) |
           (1u << static_cast<int>(InterfaceOrientation::landscapeRight));
}

void ViewController::willRotateToInterfaceOrientation(InterfaceOrientation orientation, double duration) {
    for (auto& child : std::vector(children_)) child->willRotateToInterfaceOrientation(orientation, duration);
}

void ViewController::didRotateFromInterfaceOrientation(InterfaceOrientation fromOrientation) {
    for (auto& child : std::vector(children_)) child->didRotateFromInterfaceOrientation(fromOrientation);
}

}  // namespace tarvo::ui
