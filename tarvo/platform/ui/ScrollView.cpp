/*
 * Scrolls by moving the origin of the view's bounds: each offset change here ends in setBounds,
 * which tells the delegate. Animated scrolling and deceleration share one motion, advanced by a
 * timer that is armed again for each frame. A drag runs through beginDrag, dragTo or dragBy, and
 * endDrag, which settles on a target and may start a decelerating motion. Beginning a drag,
 * setting the offset directly or starting another motion drops the one under way without an end
 * callback.
 */
#include "tarvo/platform/ui/ScrollView.h"

#include <algorithm>
#include <cmath>

namespace tarvo::ui {

namespace {

// Slack for rounding in page numbers: without it, an offset at page 2.0000000001 moving forward
// would be taken to page 3.
constexpr double kPageEpsilon = 1e-9;

// Slow at both ends: a quarter of the time covers 0.0625 of the way, half the time covers half.
double easeInOut(double t) {
    return t < 0.5 ? 4 * t * t * t : 1 - std::pow(-2 * t + 2, 3) / 2;
}
// Fast first, then slowing: half the time covers 0.875 of the way.
double easeOut(double t) {
    return 1 - std::pow(1 - t, 3);
}

}  // namespace

ScrollView::ScrollView(const Rect& frame) : View(frame) {
    setClipsToBounds(true);
}

ScrollView::~ScrollView() {
    // The timer holds a weak pointer, so it does not keep the view alive; cancelling spares the
    // run loop a frame with nothing to do.
    if (motion_) foundation::RunLoop::main().cancelTimer(motion_->timer);
}

void ScrollView::setBounds(const Rect& bounds) {
    requireMainThread("ScrollView::setBounds");
    const Point old = this->bounds().origin;
    View::setBounds(bounds);
    // A change of size alone is not a scroll and reports nothing.
    if (this->bounds().origin == old) return;
    // Keeps the view alive if a callback drops its last other reference; the view must already be
    // owned by a shared_ptr.
    auto self = shared_from_this();
    contentOffsetDidChange();
    if (auto d = delegate()) d->scrollViewDidScroll(*this);
}

// Leaves any motion running, since step moves the offset through here too.
void ScrollView::moveOffset(Point offset) {
    const Rect b = bounds();
    if (b.origin == offset) return;
    setBounds({offset, b.size});
}

void ScrollView::setContentOffset(Point offset) {
    requireMainThread("ScrollView::setContentOffset");
    // Otherwise the motion's next frame would overwrite the new offset.
    stopMotion();
    moveOffset(offset);
}

void ScrollView::setContentOffset(Point offset, bool animated) {
    requireMainThread("ScrollView::setContentOffset");
    if (!animated) {
        setContentOffset(offset);
        return;
    }
    if (offset == contentOffset()) return;
    startMotion(offset, false);
}

void ScrollView::scrollRectToVisible(const Rect& rect, bool animated) {
    requireMainThread("ScrollView::scrollRectToVisible");
    const Rect target = rect.standardized();
    const Rect visible = bounds();
    // Moves as little as needed on one axis: with offset 50 and extent 100, a target from 120 to
    // 180 gives offset 80. A target longer than the extent is lined up at its start.
    const auto axis = [](double offset, double extent, double lo, double hi, double contentExtent,
                         double insetBefore, double insetAfter) {
        if (hi - lo > extent || lo < offset) {
            offset = lo;
        } else if (hi > offset + extent) {
            offset = hi - extent;
        }
        // Content shorter than the page would put the upper bound under the lower, which
        // std::clamp does not allow: content 300 in a page of 500 without insets gives 0, not
        // -200.
        const double most = std::max(-insetBefore, contentExtent + insetAfter - extent);
        return std::clamp(offset, -insetBefore, most);
    };
    const Point offset{axis(visible.origin.x, visible.size.width, target.minX(), target.maxX(),
                            contentSize_.width, contentInset_.left, contentInset_.right),
                       axis(visible.origin.y, visible.size.height, target.minY(), target.maxY(),
                            contentSize_.height, contentInset_.top, contentInset_.bottom)};
    setContentOffset(offset, animated);
}

void ScrollView::setContentSize(Size size) {
    requireMainThread("ScrollView::setContentSize");
    contentSize_ = size;
}

void ScrollView::setContentInset(EdgeInsets insets) {
    requireMainThread("ScrollView::setContentInset");
    if (insets == contentInset_) return;
    contentInset_ = insets;
    setNeedsLayout();
}

void ScrollView::startMotion(Point to, bool deceleration) {
    stopMotion();
    Motion m;
    m.from = contentOffset();
    m.to = to;
    m.start = foundation::RunLoop::main().now();
    m.duration = scrollAnimationDuration;
    m.deceleration = deceleration;
    // Lets step tell a frame of this motion from one left over from an earlier motion.
    m.generation = ++generation_;
    motion_ = m;
    scheduleFrame(m.generation);
}

void ScrollView::stopMotion() {
    if (!motion_) return;
    foundation::RunLoop::main().cancelTimer(motion_->timer);
    motion_.reset();
}

// Needs motion_ to be set, as the timer's handle is stored there for stopMotion to cancel.
void ScrollView::scheduleFrame(std::uint64_t generation) {
    std::weak_ptr<View> weak = weak_from_this();
    motion_->timer = foundation::RunLoop::main().addTimer(foundation::RunLoop::kFrame, [weak, generation] {
        if (auto self = weak.lock()) static_cast<ScrollView&>(*self).step(generation);
    });
}

void ScrollView::step(std::uint64_t generation) {
    if (!motion_ || motion_->generation != generation) return;
    auto self = shared_from_this();
    // A copy, because the callbacks below may clear or replace motion_.
    const Motion m = *motion_;
    const double t = (foundation::RunLoop::main().now() - m.start) / m.duration;
    // The tolerance lets a clock reading just short of the end finish now, landing exactly on the
    // target.
    if (t >= 1 - 1e-6) {
        // Cleared before the move, so a motion the delegate starts from the scroll callback is not
        // wiped out afterwards.
        motion_.reset();
        moveOffset(m.to);
        auto d = delegate();
        if (!d) return;
        if (m.deceleration) {
            d->scrollViewDidEndDecelerating(*this);
        } else {
            d->scrollViewDidEndScrollingAnimation(*this);
        }
        return;
    }
    const double f = m.deceleration ? easeOut(t) : easeInOut(t);
    // Schedule first: the delegate may stop or replace this motion from inside the scroll callback.
    scheduleFrame(generation);
    moveOffset({m.from.x + (m.to.x - m.from.x) * f, m.from.y + (m.to.y - m.from.y) * f});
}

void ScrollView::beginDrag() {
    requireMainThread("ScrollView::beginDrag");
    if (!isScrollEnabled || !isUserInteractionEnabled() || dragging_) return;
    auto self = shared_from_this();
    stopMotion();
    tracking_ = dragging_ = true;
    // Both starts stay fixed for the whole drag; translations are measured from them, not from the
    // previous step.
    dragStart_ = contentOffset();
    panStart_ = center();
    movePan(GestureState::began, {});
    if (auto d = delegate()) d->scrollViewWillBeginDragging(*this);
}

void ScrollView::dragTo(Point offset) {
    requireMainThread("ScrollView::dragTo");
    if (!dragging_) return;
    // The content follows the finger: a finger moved right shows what lies to the left.
    movePan(GestureState::changed, {dragStart_.x - offset.x, dragStart_.y - offset.y});
    // Without bouncing the offset stops at the content's edges; with it the drag may pass them,
    // and endDrag settles it back.
    if (!bounces) {
        const Rect b = bounds();
        auto clampAxis = [](double v, double lead, double content, double trail, double page) {
            return std::clamp(v, -lead, std::max(-lead, content + trail - page));
        };
        offset = {
            clampAxis(offset.x, contentInset_.left, contentSize_.width, contentInset_.right, b.size.width),
            clampAxis(offset.y, contentInset_.top, contentSize_.height, contentInset_.bottom, b.size.height)};
    }
    moveOffset(offset);
}

void ScrollView::dragBy(Point translation) {
    requireMainThread("ScrollView::dragBy");
    dragTo({dragStart_.x - translation.x, dragStart_.y - translation.y});
}

// Picks the resting offset. Paging goes by direction: at offset 400 with pages of 320, position
// 1.25 goes to 640 moving forward and to 320 moving back or at rest. Without paging the velocity
// is not used, and the offset is just brought inside the content and its insets.
Point ScrollView::settleTarget(Point offset, Point velocity) const {
    const Size page = bounds().size;
    auto axis = [&](double value, double v, double pageLength, double content, double lead, double trail) {
        if (isPagingEnabled && pageLength > 0) {
            const double p = value / pageLength;
            const double index = v > 0   ? std::ceil(p - kPageEpsilon)
                                 : v < 0 ? std::floor(p + kPageEpsilon)
                                         : std::round(p);
            // A partly filled last page counts: content 1000 in pages of 320 makes index 3 the
            // last.
            const double last = std::max(0.0, std::ceil(content / pageLength - kPageEpsilon) - 1);
            return std::clamp(index, 0.0, last) * pageLength;
        }
        return std::clamp(value, -lead, std::max(-lead, content + trail - pageLength));
    };
    return {
        axis(offset.x, velocity.x, page.width, contentSize_.width, contentInset_.left, contentInset_.right),
        axis(offset.y, velocity.y, page.height, contentSize_.height, contentInset_.top,
             contentInset_.bottom)};
}

void ScrollView::endDrag(Point velocity) {
    requireMainThread("ScrollView::endDrag");
    if (!dragging_) return;
    auto self = shared_from_this();
    tracking_ = false;
    const Point offset = contentOffset();
    Point target = settleTarget(offset, velocity);
    if (!isPagingEnabled) {
        if (auto d = delegate()) d->scrollViewWillEndDragging(*this, velocity, target);
    }
    // Worked out after the delegate call, so it compares the final target; a drag released on its
    // target ends without a motion.
    const bool decelerate = target != offset;
    if (pan_) pan_->send(GestureState::ended, pan_->location(nullptr));
    if (auto d = delegate()) d->scrollViewDidEndDragging(*this, decelerate);
    // Cleared after the callback, so a beginDrag made from inside it is ignored.
    dragging_ = false;
    if (!decelerate) return;
    startMotion(target, true);
    if (auto d = delegate()) d->scrollViewWillBeginDecelerating(*this);
}

std::shared_ptr<PanGestureRecognizer> ScrollView::panGestureRecognizer() {
    requireMainThread("ScrollView::panGestureRecognizer");
    // Kept off the view's recogniser list, so simulated window touches are routed as before.
    if (!pan_) pan_ = PanGestureRecognizer::create();
    return pan_;
}

// Places a simulated finger at the view's centre when the drag began, plus the whole translation:
// centre (160, 240) moved by (0, -50) is sent as (160, 190), converted to window coordinates when
// there is a superview.
void ScrollView::movePan(GestureState state, Point translation) {
    auto pan = panGestureRecognizer();
    const Point inSuperview{panStart_.x + translation.x, panStart_.y + translation.y};
    auto parent = superview();
    const Point inWindow =
        parent ? parent->convert(inSuperview, static_cast<const View*>(nullptr)) : inSuperview;
    pan->send(state, inWindow);
}

}  // namespace tarvo::ui
