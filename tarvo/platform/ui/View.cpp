/*
 * Keeps a tree of views, each with a layer that holds its geometry and appearance. A superview
 * owns its subviews, which point back weakly, so climbing the tree gives the window, the inherited
 * tint and the coordinate conversions. Changes only mark views; `runLayoutCycle` later updates
 * constraints, runs the solver and lays out until no view is marked, then hands views to the
 * display handler. The solver, the display handler, the pending-work flag and the observer token
 * counter are shared by all views. Code that calls `shared_from_this` needs the view to be held by
 * a shared pointer already, so it cannot run in a constructor.
 */
#include "tarvo/platform/ui/View.h"

#include <algorithm>
#include <utility>

#include "tarvo/platform/foundation/Log.h"
#include "tarvo/platform/ui/GestureRecognizer.h"
#include "tarvo/platform/ui/LayoutConstraint.h"
#include "tarvo/platform/ui/MainThread.h"
#include "tarvo/platform/ui/ViewController.h"
#include "tarvo/platform/ui/Window.h"

namespace tarvo::ui {

namespace {

View::ConstraintSolver& solverSlot() {
    static View::ConstraintSolver solver;  // set once at start-up, read by layout; both checked
    return solver;
}

View::DisplayHandler& displaySlot() {
    static View::DisplayHandler handler;  // main thread only (checked): the renderer installs it
    return handler;
}

std::uint64_t nextObserverToken = 1;  // main thread only (checked), like the views that hand tokens out

// Set whenever a view asks for layout, constraints or display, so idle pumps skip the tree walks.
bool& workPending() {
    static bool pending = false;  // main thread only: every writer and the taker are checked
    return pending;
}

// One axis of an autoresizing step: the change of the superview's length is shared among the
// flexible parts in proportion to their current lengths.
std::pair<double, double> resizeAxis(double oldLength, double newLength, double origin, double size,
                                     bool flexLead, bool flexSize, bool flexTrail) {
    const int count = int(flexLead) + int(flexSize) + int(flexTrail);
    if (count == 0) return {origin, size};
    // With a superview going from 100 to 200 and a view at 20 of size 60, both margins are 20: if
    // both flex, each takes half of the 100 and the origin becomes 70; if only the size flexes, it
    // becomes 160.
    const double delta = newLength - oldLength;
    const double lead = origin, trail = oldLength - origin - size;
    const double sum = (flexLead ? lead : 0) + (flexSize ? size : 0) + (flexTrail ? trail : 0);
    // Flexible parts that add up to zero have no proportions, so they share the change equally
    // instead of dividing by zero.
    auto share = [&](double part) { return sum != 0 ? delta * part / sum : delta / count; };
    return {origin + (flexLead ? share(lead) : 0), size + (flexSize ? share(size) : 0)};
}

// `visit` on the view, then on its subtree depth-first; each level is copied first, as the callbacks
// may rearrange it.
template <class Visit>
void visitSubtree(View& view, const Visit& visit) {
    visit(view);
    // The copied pointers also keep each child alive should a callback remove it.
    for (auto& child : std::vector(view.subviews())) visitSubtree(*child, visit);
}

// The axis-aligned box around the four mapped corners of `rect`.
template <class Map>
Rect boundingBox(const Rect& rect, const Map& map) {
    // Under a rotation any corner can become the outermost one, so all four are mapped.
    const Point corners[4] = {{rect.minX(), rect.minY()},
                              {rect.maxX(), rect.minY()},
                              {rect.minX(), rect.maxY()},
                              {rect.maxX(), rect.maxY()}};
    Rect out{map(corners[0]), {}};
    for (int i = 1; i < 4; ++i) out = out.unionWith({map(corners[i]), {}});
    return out;
}

}  // namespace

View::View() : View(Rect{}) {}

View::View(const Rect& frame) : layer_(Layer::create()) {
    layer_->view_ = this;
    layer_->setFrame(frame);
}

View::~View() {
    // A layer or subview still held elsewhere outlives this view and must not point back at it;
    // such subviews become roots of their own trees.
    layer_->view_ = nullptr;
    for (auto& subview : subviews_) subview->superview_.reset();
}

// ---- Geometry

void View::setFrame(const Rect& frame) {
    requireMainThread("View::setFrame");
    const Rect old = this->frame();
    layer_->setFrame(frame);
    // Observers hear of each `setFrame`, even one that changes nothing; `setBounds`, `setCenter`
    // and `setTransform` go to the layer without passing here.
    if (frameObservers_.empty()) return;
    const Rect now = this->frame();
    std::erase_if(frameObservers_, [](const FrameObserver& o) { return o.owner.expired(); });
    // A callback may add or remove observers, so the loop runs over a copy. One removed during the
    // loop is still called in this round if its owner is alive, and the lock keeps that owner
    // alive for the call.
    auto observers = frameObservers_;
    for (auto& observer : observers)
        if (auto alive = observer.owner.lock()) observer.callback(old, now);
}

void View::setBounds(const Rect& bounds) {
    requireMainThread("View::setBounds");
    layer_->setBounds(bounds);
}

void View::setCenter(Point center) {
    requireMainThread("View::setCenter");
    layer_->setPosition(center);
}

void View::setTransform(const AffineTransform& transform) {
    requireMainThread("View::setTransform");
    layer_->setTransform(transform);
}

std::uint64_t View::addFrameObserver(std::weak_ptr<void> owner, std::function<void(Rect, Rect)> callback) {
    requireMainThread("View::addFrameObserver");
    // Tokens are not reused, so removing with an old token cannot hit a newer observer. Once the
    // owner is gone, the entry is dropped at the next `setFrame`.
    const auto token = nextObserverToken++;
    frameObservers_.push_back({token, std::move(owner), std::move(callback)});
    return token;
}

void View::removeFrameObserver(std::uint64_t token) {
    requireMainThread("View::removeFrameObserver");
    std::erase_if(frameObservers_, [token](const FrameObserver& o) { return o.token == token; });
}

void View::layerGeometryChanged(const Rect& oldBounds) {
    // A moved bounds origin, as in scrolling, needs only this; the steps after the size check are
    // for a real resize.
    setNeedsLayout();
    if (oldBounds.size == bounds().size) return;
    // Content drawn for the old size would be stretched: draw it again.
    if (contentMode_ == ContentMode::redraw) setNeedsDisplay();
    if (auto parent = superview()) parent->setNeedsLayout();
    // Takes the old size because the margins to be shared out are measured against it.
    resizeSubviews(oldBounds.size);
}

void View::resizeSubviews(Size oldSize) {
    if (!autoresizesSubviews_) return;
    const Size newSize = bounds().size;
    // `setFrame` runs frame observers, which may rearrange the subviews, hence the copy.
    auto children = subviews_;
    for (auto& child : children) {
        const auto mask = child->autoresizingMask_;
        if (mask == AutoresizingMask::none) continue;
        const Rect f = child->frame();
        const auto [x, w] = resizeAxis(oldSize.width, newSize.width, f.origin.x, f.size.width,
                                       hasMask(mask, AutoresizingMask::flexibleLeftMargin),
                                       hasMask(mask, AutoresizingMask::flexibleWidth),
                                       hasMask(mask, AutoresizingMask::flexibleRightMargin));
        const auto [y, h] = resizeAxis(oldSize.height, newSize.height, f.origin.y, f.size.height,
                                       hasMask(mask, AutoresizingMask::flexibleTopMargin),
                                       hasMask(mask, AutoresizingMask::flexibleHeight),
                                       hasMask(mask, AutoresizingMask::flexibleBottomMargin));
        child->setFrame({x, y, w, h});
    }
}

// ---- Appearance

void View::setAlpha(double alpha) {
    requireMainThread("View::setAlpha");
    layer_->setOpacity(alpha);
}

void View::setHidden(bool hidden) {
    requireMainThread("View::setHidden");
    layer_->setHidden(hidden);
}

void View::setBackgroundColor(std::optional<Color> color) {
    requireMainThread("View::setBackgroundColor");
    layer_->setBackgroundColor(color);
}

Color View::tintColor() const {
    // The nearest view with a tint of its own wins, starting with this one; the default blue
    // applies when none has one.
    for (const View* v = this; v; v = v->superview_.lock().get())
        if (v->tintColor_) return *v->tintColor_;
    return Color::rgba(0, 122.0 / 255, 1);
}

void View::setTintColor(std::optional<Color> color) {
    requireMainThread("View::setTintColor");
    if (color == tintColor_) return;
    tintColor_ = color;
    // Every descendant that inherits sees the change.
    std::function<void(View&)> spread = [&](View& v) {
        // A subview with its own tint ends the walk on its branch, as everything below it finds
        // that tint first.
        v.tintColorDidChange();
        for (auto& child : v.subviews_)
            if (!child->tintColor_) spread(*child);
    };
    spread(*this);
}

void View::setContentMode(ContentMode mode) {
    requireMainThread("View::setContentMode");
    if (mode == contentMode_) return;
    contentMode_ = mode;
    setNeedsDisplay();
}

// ---- Hierarchy

void View::addSubview(std::shared_ptr<View> view) {
    requireMainThread("View::addSubview");
    if (!view) return;
    // For a view that is already a subview this index is one too large after it is taken out;
    // `attach` clamps it, so the view ends up last, which is the front.
    attach(std::move(view), subviews_.size());
}

void View::insertSubview(std::shared_ptr<View> view, std::size_t index) {
    requireMainThread("View::insertSubview");
    if (!view) return;
    attach(std::move(view), index);
}

void View::insertSubview(std::shared_ptr<View> view, const std::shared_ptr<View>& sibling, bool aboveIt) {
    requireMainThread("View::insertSubview");
    if (!view) return;
    if (view->superview().get() == this) {
        // Placed against itself it stays where it is.
        if (view == sibling) return;
        // Take it out first, as that may shift the sibling; attach puts it back.
        std::erase(subviews_, view);
    }
    // With subviews A, B, C, placing A above C first leaves B, C; C is then at 1, so A goes in at
    // 2. An unknown sibling means the front when above and the back when below.
    const auto it = std::find(subviews_.begin(), subviews_.end(), sibling);
    const std::size_t index = it == subviews_.end() ? (aboveIt ? subviews_.size() : 0)
                                                    : std::size_t(it - subviews_.begin()) + (aboveIt ? 1 : 0);
    attach(std::move(view), index);
}

// Shared end of the add and insert calls. The "will" callbacks run while the view is still in its
// old place, the "did" callbacks once it is in the new one, so each can read a consistent tree.
void View::attach(std::shared_ptr<View> view, std::size_t index) {
    if (view.get() == this) return;
    auto self = shared_from_this();
    if (view->superview().get() == this) {
        // Moving among its siblings only.
        std::erase(subviews_, view);
        subviews_.insert(subviews_.begin() + std::ptrdiff_t(std::min(index, subviews_.size())), view);
        // Reordering changes neither superview nor window, so no move callbacks are sent.
        setNeedsLayout();
        return;
    }
    // Both windows are read up front, since `view->window()` gives the new one after the move.
    const auto oldWindow = view->window();
    const auto newWindow = window();
    view->willMoveToSuperview(self);
    // Must come before the view is detached: resigning finds the window by climbing the
    // superviews, and that path is cut below.
    if (oldWindow != newWindow) view->notifyWindowChange(oldWindow, newWindow);
    // The superview is looked up only now because the callbacks above may have changed it.
    if (auto old = view->superview()) {
        old->willRemoveSubview(view);
        std::erase(old->subviews_, view);
        old->setNeedsLayout();
    }
    view->superview_ = self;
    // An index past the end is cut to the end.
    subviews_.insert(subviews_.begin() + std::ptrdiff_t(std::min(index, subviews_.size())), view);
    view->setNeedsLayout();
    setNeedsLayout();
    view->didMoveToSuperview();
    // Sent only when the window differs; a move within one window gives just the superview
    // callbacks.
    if (oldWindow != newWindow) visitSubtree(*view, [](View& v) { v.didMoveToWindow(); });
    didAddSubview(view);
}

// Does the "will" half of a window change; the callers send `didMoveToWindow` after the tree has
// changed. A null `newWindow` means the views leave for no window.
void View::notifyWindowChange(const std::shared_ptr<Window>& oldWindow,
                              const std::shared_ptr<Window>& newWindow) {
    // Leaving a window takes its first responder along.
    if (oldWindow) {
        if (auto responder = oldWindow->firstResponder(); responder && responder->isDescendant(*this))
            responder->resignFirstResponder();
    }
    visitSubtree(*this, [&](View& v) { v.willMoveToWindow(newWindow); });
}

void View::removeFromSuperview() {
    requireMainThread("View::removeFromSuperview");
    auto parent = superview();
    if (!parent) return;
    // The superview's list may hold the last reference, so this one keeps the view alive for the
    // callbacks after the erase.
    auto self = shared_from_this();
    const auto oldWindow = window();
    willMoveToSuperview(nullptr);
    // As in `attach`, the first responder resigns while the window can still be reached.
    if (oldWindow) notifyWindowChange(oldWindow, nullptr);
    parent->willRemoveSubview(self);
    std::erase(parent->subviews_, self);
    superview_.reset();
    parent->setNeedsLayout();
    didMoveToSuperview();
    if (oldWindow) visitSubtree(*this, [](View& v) { v.didMoveToWindow(); });
}

void View::bringSubviewToFront(const std::shared_ptr<View>& view) {
    requireMainThread("View::bringSubviewToFront");
    auto it = std::find(subviews_.begin(), subviews_.end(), view);
    if (it == subviews_.end()) return;
    // Moves one view and keeps the order of the rest: bringing B forward in A, B, C, D gives A, C,
    // D, B.
    std::rotate(it, it + 1, subviews_.end());
}

void View::sendSubviewToBack(const std::shared_ptr<View>& view) {
    requireMainThread("View::sendSubviewToBack");
    auto it = std::find(subviews_.begin(), subviews_.end(), view);
    if (it == subviews_.end()) return;
    // The mirror case: sending C back in A, B, C, D gives C, A, B, D.
    std::rotate(subviews_.begin(), it, it + 1);
}

void View::exchangeSubview(std::size_t a, std::size_t b) {
    requireMainThread("View::exchangeSubview");
    // An index out of range makes the call do nothing.
    if (a < subviews_.size() && b < subviews_.size()) std::swap(subviews_[a], subviews_[b]);
}

bool View::isDescendant(const View& of) const {
    // The walk starts at the view itself, so a view counts as its own descendant; the
    // first-responder checks rely on this to catch the view as well as its subviews.
    for (const View* v = this; v; v = v->superview_.lock().get())
        if (v == &of) return true;
    return false;
}

std::shared_ptr<View> View::viewWithTag(int tag) {
    // Searches this view first, then each branch to its full depth, and returns the first match in
    // subview order.
    if (tag_ == tag) return shared_from_this();
    for (auto& child : subviews_)
        if (auto found = child->viewWithTag(tag)) return found;
    return nullptr;
}

std::shared_ptr<Window> View::window() const {
    std::shared_ptr<const View> root = shared_from_this();
    while (auto parent = root->superview()) root = parent;
    // The cast gives null when the topmost view is not a window, which is how a detached tree
    // reports having none.
    return std::dynamic_pointer_cast<Window>(std::const_pointer_cast<View>(root));
}

// ---- Coordinates

Point View::toWindow(Point point) const {
    // Each step goes from a view's space to its superview's. In a detached tree the topmost view's
    // bounds space stands in for the window's.
    for (const View* v = this; v;) {
        auto parent = v->superview_.lock();
        if (!parent) {
            // The root's own bounds space is the window's space.
            return point;
        }
        point = v->layer_->convertToParent(point);
        v = parent.get();
    }
    return point;
}

Point View::fromWindow(Point point) const {
    std::vector<const View*> chain;
    // Collected from the view upwards but applied from the top down, since each conversion expects
    // a point in the superview's space. With plain offsets of 20 for the superview and 10 for this
    // view, a window x of 35 becomes 15, then 5.
    for (const View* v = this; v; v = v->superview_.lock().get()) chain.push_back(v);
    // Skip the root: its bounds space is the window space.
    for (auto it = chain.rbegin() + 1; it != chain.rend(); ++it)
        point = (*it)->layer_->convertFromParent(point);
    return point;
}

Point View::convert(Point point, const View* to) const {
    // Window space is the meeting point, so two views in one tree need no direct relation; a null
    // `to` leaves the point there.
    const Point w = toWindow(point);
    return to ? to->fromWindow(w) : w;
}

Point View::convertFrom(Point point, const View* from) const {
    return fromWindow(from ? from->toWindow(point) : point);
}

Rect View::convert(const Rect& rect, const View* to) const {
    // A rotated rectangle comes back as the upright box around it, which can be larger than the
    // original.
    return boundingBox(rect, [&](Point p) { return convert(p, to); });
}

Rect View::convertFrom(const Rect& rect, const View* from) const {
    return boundingBox(rect, [&](Point p) { return convertFrom(p, from); });
}

// ---- Events

bool View::pointInside(Point point) const {
    return bounds().contains(point);
}

std::shared_ptr<View> View::hitTest(Point point) {
    // `point` is in this view's bounds space. Failing here rules out the whole subtree, so a
    // subview reaching outside its superview cannot be hit on the part that sticks out.
    if (isHidden() || alpha() < 0.01 || !userInteractionEnabled_ || !pointInside(point)) return nullptr;
    // Front to back: higher z-position first, later subviews first among equals.
    std::vector<View*> order;
    order.reserve(subviews_.size());
    for (auto it = subviews_.rbegin(); it != subviews_.rend(); ++it) order.push_back(it->get());
    // The sort has to be stable to keep the reversed order among equal z-positions.
    std::stable_sort(order.begin(), order.end(),
                     [](View* a, View* b) { return a->layer_->zPosition() > b->layer_->zPosition(); });
    for (View* child : order) {
        if (auto hit = child->hitTest(child->layer_->convertFromParent(point))) return hit;
    }
    // Inside the bounds, but no subview took the point: the view itself is hit.
    return shared_from_this();
}

void View::addGestureRecognizer(std::shared_ptr<GestureRecognizer> recognizer) {
    requireMainThread("View::addGestureRecognizer");
    if (!recognizer) return;
    // A recognizer serves one view at a time, so it leaves its former view before it joins this
    // one.
    if (auto owner = recognizer->view()) {
        if (owner.get() == this) return;
        owner->removeGestureRecognizer(recognizer);
    }
    recognizer->view_ = weak_from_this();
    recognizers_.push_back(std::move(recognizer));
}

void View::removeGestureRecognizer(const std::shared_ptr<GestureRecognizer>& recognizer) {
    requireMainThread("View::removeGestureRecognizer");
    auto it = std::find(recognizers_.begin(), recognizers_.end(), recognizer);
    if (it == recognizers_.end()) return;
    (*it)->view_.reset();
    recognizers_.erase(it);
}

// ---- First responder

bool View::becomeFirstResponder() {
    requireMainThread("View::becomeFirstResponder");
    if (!canBecomeFirstResponder()) return false;
    auto w = window();
    if (!w) return false;
    // The window decides, as it holds the single first responder; a view outside a window has
    // failed before this.
    return w->makeFirstResponder(shared_from_this());
}

bool View::resignFirstResponder() {
    requireMainThread("View::resignFirstResponder");
    auto w = window();
    // Resigning a view that is not the first responder leaves the window alone and still reports
    // true.
    if (w && w->firstResponder().get() == this) w->makeFirstResponder(nullptr);
    return true;
}

bool View::isFirstResponder() const {
    auto w = window();
    return w && w->firstResponder().get() == this;
}

bool View::endEditing(bool /*force*/) {
    requireMainThread("View::endEditing");
    auto w = window();
    if (!w) return false;
    auto responder = w->firstResponder();
    // False here means that nothing in this view or below it was the first responder.
    if (!responder || !responder->isDescendant(*this)) return false;
    return responder->resignFirstResponder();
}

EdgeInsets View::safeAreaInsets() const {
    auto w = window();
    if (!w || w.get() == this) return {};
    const EdgeInsets insets = w->safeAreaInsets();
    const Rect inWindow = convert(bounds(), static_cast<const View*>(nullptr));
    const Rect wb = w->bounds();
    // Each inset counts only as far as it reaches into the view: with a window top inset of 44, a
    // view starting 20 below the top gets 24 and one starting at 60 gets 0.
    return {std::max(0.0, insets.top - (inWindow.minY() - wb.minY())),
            std::max(0.0, insets.left - (inWindow.minX() - wb.minX())),
            std::max(0.0, insets.bottom - (wb.maxY() - inWindow.maxY())),
            std::max(0.0, insets.right - (wb.maxX() - inWindow.maxX()))};
}

// ---- Layout

void View::setNeedsLayout() {
    requireMainThread("View::setNeedsLayout");
    // Only this view is marked, not its superviews; `runLayoutCycle` finds it by searching down
    // from its root.
    needsLayout_ = true;
    workPending() = true;
}

void View::layoutIfNeeded() {
    requireMainThread("View::layoutIfNeeded");
    // Covers this view and its subtree, display included; marks on superviews wait for a cycle
    // that starts higher up.
    runLayoutCycle(*this);
}

Size View::sizeThatFits(Size /*size*/) const {
    // Answers with the present size, so `sizeToFit` keeps the size of a view that does not
    // override this.
    return bounds().size;
}

void View::sizeToFit() {
    requireMainThread("View::sizeToFit");
    const Size fit = sizeThatFits(bounds().size);
    const Rect f = frame();
    setFrame({f.origin, fit});
}

void View::invalidateIntrinsicContentSize() {
    requireMainThread("View::invalidateIntrinsicContentSize");
    // A new natural size can shift the siblings too, so the superview is marked along with this
    // view.
    setNeedsUpdateConstraints();
    if (auto parent = superview()) parent->setNeedsLayout();
    setNeedsLayout();
}

void View::setNeedsUpdateConstraints() {
    requireMainThread("View::setNeedsUpdateConstraints");
    needsUpdateConstraints_ = true;
    workPending() = true;
}

void View::updateConstraintsIfNeeded() {
    requireMainThread("View::updateConstraintsIfNeeded");
    std::function<void(View&)> pass = [&](View& v) {
        // Subviews go first, so a superview's `updateConstraints` runs after theirs. The index
        // loop and the copied pointer tolerate a list that changes during the callbacks.
        for (std::size_t i = 0; i < v.subviews_.size(); ++i) {
            auto child = v.subviews_[i];
            pass(*child);
        }
        if (v.needsUpdateConstraints_) {
            // Cleared before the call, so a request made inside `updateConstraints` survives to
            // the next round.
            v.needsUpdateConstraints_ = false;
            v.updateConstraints();
        }
    };
    pass(*this);
}

void View::setTranslatesAutoresizingMaskIntoConstraints(bool on) {
    requireMainThread("View::setTranslatesAutoresizingMaskIntoConstraints");
    if (on == translatesMask_) return;
    translatesMask_ = on;
    setNeedsLayout();
    if (auto parent = superview()) parent->setNeedsLayout();
}

void View::addConstraint(std::shared_ptr<LayoutConstraint> constraint) {
    requireMainThread("View::addConstraint");
    if (!constraint || std::find(constraints_.begin(), constraints_.end(), constraint) != constraints_.end())
        return;
    constraints_.push_back(constraint);
    constraint->didInstall(std::static_pointer_cast<View>(shared_from_this()));
    setNeedsLayout();
}

void View::removeConstraint(const std::shared_ptr<LayoutConstraint>& constraint) {
    requireMainThread("View::removeConstraint");
    if (std::erase(constraints_, constraint) > 0) {
        // The constraint may have been installed on another view since, and then it must not be
        // told that it was uninstalled.
        if (constraint->installedOn().get() == this) constraint->didUninstall();
        setNeedsLayout();
    }
}

void View::setConstraintSolver(ConstraintSolver solver) {
    requireMainThread("View::setConstraintSolver");
    // An empty function turns the solver step off, as the cycle tests the slot before calling it.
    solverSlot() = std::move(solver);
}

void View::setNeedsDisplay() {
    requireMainThread("View::setNeedsDisplay");
    needsDisplay_ = true;
    workPending() = true;
}

bool View::takePendingLayoutWork() {
    requireMainThread("View::takePendingLayoutWork");
    // Reads and clears in one step, so a second call gives false until a view asks for work again.
    // The cycle does not clear this flag itself.
    return std::exchange(workPending(), false);
}

void View::setDisplayHandler(DisplayHandler handler) {
    requireMainThread("View::setDisplayHandler");
    displaySlot() = std::move(handler);
}

void View::runLayoutCycle(View& root) {
    requireMainThread("View::runLayoutCycle");
    // Callbacks during the cycle may drop the last other reference to the root.
    auto keep = root.shared_from_this();
    auto dirty = [](auto&& self, View& v) -> bool {
        if (v.needsLayout_ || v.needsUpdateConstraints_) return true;
        for (auto& child : v.subviews_)
            if (self(self, *child)) return true;
        return false;
    };
    // Goes from superview to subviews, so a view has its new frame before it arranges its own
    // content.
    auto layoutPass = [](auto&& self, View& v) -> void {
        auto hold = v.shared_from_this();
        if (v.needsLayout_) {
            // Cleared first: a `setNeedsLayout` made while laying out then counts for the next
            // round instead of being lost.
            v.needsLayout_ = false;
            auto controller = v.owningController_.lock();
            if (controller) controller->viewWillLayoutSubviews();
            v.layoutSubviews();
            if (controller) controller->viewDidLayoutSubviews();
        }
        for (std::size_t i = 0; i < v.subviews_.size(); ++i) {
            auto child = v.subviews_[i];
            self(self, *child);
        }
    };
    constexpr int kMaxRounds = 100;
    int round = 0;
    // Layout can mark views again, for instance when a resized subview marks its superview, so the
    // three steps repeat until a search finds no mark. A tree without marks skips them and goes
    // straight to display.
    for (; round < kMaxRounds && dirty(dirty, root); ++round) {
        root.updateConstraintsIfNeeded();
        if (solverSlot()) solverSlot()(root);
        layoutPass(layoutPass, root);
    }
    // The second search avoids a false report when the last permitted round did settle the tree.
    // Either way display still follows.
    if (round == kMaxRounds && dirty(dirty, root))
        foundation::log("Layout did not settle after", kMaxRounds, "rounds");
    // Runs after layout, so the handler sees final sizes, superviews before subviews. The mark is
    // cleared before the handler is called, so a new request from inside it is kept, and
    // `displayCount_` rises even with no handler installed.
    auto display = [](auto&& self, View& v) -> void {
        if (v.needsDisplay_) {
            v.needsDisplay_ = false;
            ++v.displayCount_;
            if (displaySlot()) displaySlot()(v);
        }
        for (std::size_t i = 0; i < v.subviews_.size(); ++i) {
            auto child = v.subviews_[i];
            self(self, *child);
        }
    };
    display(display, root);
}

}  // namespace tarvo::ui
