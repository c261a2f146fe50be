/*
 * Places a bubble beside a target rectangle and runs its life from entrance to exit. The show
 * overloads set the content and go through present, which lays the bubble out with setup and
 * starts the entrance; didShow follows and may start a dismiss timer. hide leads through the exit
 * animation to didHide. Each show, and each hide that goes ahead, raises cycle_, and steps wrapped
 * by inThisCycle run only while it is unchanged, so an interrupted animation cannot finish a later
 * presentation. Layout needs a container view.
 */
#include "tarvo/widgets/BubbleTip.h"

#include <cmath>
#include <tuple>

#include "tarvo/platform/ui/Animation.h"
#include "tarvo/platform/ui/Application.h"
#include "tarvo/platform/ui/TextMeasurer.h"

namespace tarvo {

using ui::Point;
using ui::Rect;
using ui::Size;

namespace {

// The unit coordinate of `value` along an axis `length` long. A bubble with no extent on that axis
// turns about its middle instead of dividing by zero.
double unitAlong(double value, double length) {
    return length != 0 ? value / length : 0.5;
}

// The second correction of the bubble offset: the slid bubble stays inside the container along the edge
// the arrow sits on. `start` and `length` are the bubble's along that edge, `containerStart` and
// `containerLength` the container frame's. None when the offset may stay as it is.
std::optional<double> offsetKeptInside(double slide, double start, double length, double containerStart,
                                       double containerLength, double margin) {
    // before and after are the free lengths on either side of the bubble. In a container of 320
    // from 0, a bubble of 150 at 100 has 100 and 70. With margin 10, a slide of -120 becomes -90
    // (start at 10) and a slide of 90 becomes 60 (end at 310).
    const double before = start - containerStart;
    const double after = containerLength - before - length;
    if (slide < 0 && std::abs(slide) > before) return margin - before;
    if (slide > 0 && slide > after) return after - margin;
    return std::nullopt;
}

}  // namespace

BubbleTip::BubbleTip(const Rect& frame) : ui::View(frame), label_(ui::Label::create()) {
    label_->setNumberOfLines(0);
}

// The timer and the notification centre can outlast this object, so both are told to let go of it.
BubbleTip::~BubbleTip() {
    if (dismissTimer_) dismissTimer_->invalidate();
    auto& center = foundation::NotificationCenter::defaultCenter();
    for (auto token : observerTokens_) center.removeObserver(token);
}

// Empty when no shared pointer owns the bubble; steps wrapped by inThisCycle then do nothing.
std::weak_ptr<BubbleTip> BubbleTip::weakSelf() {
    return std::static_pointer_cast<BubbleTip>(weak_from_this().lock());
}

// Remembers the cycle at the time of wrapping. If show raises it to 1 and hide to 2, the entrance
// step still carries 1 and is dropped. The strong pointer keeps the bubble alive while the step
// runs, even if a handler releases it.
BubbleTip::AnimationCompletion BubbleTip::inThisCycle(std::function<void(BubbleTip&)> step) {
    return [weak = weakSelf(), cycle = cycle_, step = std::move(step)] {
        auto self = weak.lock();
        if (self && self->cycle_ == cycle) step(*self);
    };
}

// ---- Properties with side effects

void BubbleTip::setText(std::optional<std::string> text) {
    text_ = std::move(text);
    setAccessibilityLabel(text_);
    setNeedsLayout();
}

void BubbleTip::setFrom(const Rect& from) {
    from_ = from;
    // Lays out at once, so direction, container, width and content must already be set.
    setup();
}

// The stored value serves a recognizer that setup creates later; an existing one is changed
// directly.
void BubbleTip::setSwipeRemoveGestureDirection(ui::SwipeDirection direction) {
    swipeRemoveGestureDirection_ = direction;
    if (swipeGestureRecognizer_) swipeGestureRecognizer_->direction = direction;
}

// ---- Layout

Rect BubbleTip::textBounds(const std::optional<std::string>& text,
                           const std::optional<ui::AttributedString>& attributedText,
                           const std::shared_ptr<ui::View>& view, const ui::Font& font, double padding,
                           const ui::EdgeInsets& edges, double maxWidth) const {
    // A width of zero or less (or not a number) still wraps, at every break: it never means "unlimited".
    const double width = maxWidth > 0 ? maxWidth : 0;
    const auto& measurer = ui::TextMeasurer::current();
    Size size;
    // Each later content replaces the size before it, so a custom view's frame decides over either
    // text.
    if (text) size = measurer.boundingRect(*text, font, width).size;
    if (attributedText) size = measurer.boundingRect(*attributedText, width).size;
    if (view) size = view->frame().size;
    return Rect({padding + edges.left, padding + edges.top}, size).integral();
}

// The callers unpack this by position, so the order here must match their structured bindings.
BubbleTip::Styling BubbleTip::styling() const {
    return {direction(), padding(), edgeInsets(), arrowSize(), borderWidth(), edgeMargin(), from()};
}

// Gives the bubble's frame and the arrow's tip, the tip in the bubble's own coordinates. It may
// also correct the bubbleOffset property on the way.
std::pair<Rect, Point> BubbleTip::setupVertically() {
    auto container = containerView();
    if (!container) return {Rect::zero(), Point::zero()};
    const auto [dir, p, e, arrow, border, margin, target] = styling();
    // A positive offset moves the bubble away from the target, which is towards smaller y when it
    // stands above.
    const double shift = offset() * (dir == BubbleTipDirection::up ? -1 : 1);

    const double width = textBounds_.size.width + 2 * p + e.left + e.right;
    const double height = textBounds_.size.height + 2 * p + e.top + e.bottom + arrow.height;
    const double containerWidth = container->bounds().size.width;
    // Centred on the target, then pushed back inside. In a container 320 wide with margin 10, a
    // bubble of 100 around 300 starts at 250, would end at 350 and is moved to 210, which puts the
    // arrow at 90.
    double x = target.midX() - width / 2;
    if (x < 0) x = margin;
    if (x + width > containerWidth) x = containerWidth - width - margin;
    const double y =
        dir == BubbleTipDirection::down ? target.maxY() + shift : target.origin.y - height + shift;
    // The tip is on the edge facing the target: the bottom for up, and for down the difference
    // comes to 0, the top.
    const Point arrowAt{target.midX() - x,
                        dir == BubbleTipDirection::up ? height : target.maxY() + shift - y};

    // Keep the arrow on the bubble, then the bubble inside the container.
    const double requested = bubbleOffset();
    // Sliding further than the arrow's distance from the left edge would leave the arrow outside
    // the bubble. With the arrow at 60 and 10 wide, a request of 80 becomes 50. The result is
    // stored, so the next layout starts from it.
    if (requested > 0 && requested > arrowAt.x)
        setBubbleOffset(arrowAt.x - arrow.width);
    else if (requested < 0 && std::abs(requested) > width)
        setBubbleOffset(-(arrowAt.x - arrow.width));
    else if (requested < 0 && std::abs(requested) > x - arrowAt.x)
        setBubbleOffset(-(arrow.width + margin));
    const Rect room = container->frame();
    if (auto kept = offsetKeptInside(bubbleOffset(), x, width, room.origin.x, room.size.width, margin))
        setBubbleOffset(*kept);
    x += bubbleOffset();

    // The sizes so far leave out the border, which is added here on both sides.
    return {Rect(x, y, width + 2 * border, height + 2 * border), arrowAt};
}

// The sideways counterpart of setupVertically: the arrow's height now adds to the width, and the
// bubble slides along y.
std::pair<Rect, Point> BubbleTip::setupHorizontally() {
    auto container = containerView();
    if (!container) return {Rect::zero(), Point::zero()};
    const auto [dir, p, e, arrow, border, margin, target] = styling();
    const double shift = offset() * (dir == BubbleTipDirection::left ? -1 : 1);

    const double width = textBounds_.size.width + 2 * p + e.left + e.right + arrow.height;
    const double height = textBounds_.size.height + 2 * p + e.top + e.bottom;
    const double edge = dir == BubbleTipDirection::left ? target.origin.x : target.maxX();
    double x = dir == BubbleTipDirection::left ? target.origin.x - width : target.maxX();
    double y = target.midY() - height / 2;
    const double containerHeight = container->bounds().size.height;
    if (y < 0) y = margin;
    if (y + height > containerHeight) y = containerHeight - height - margin;
    x += shift;
    // The two shifts cancel out: the tip is at the full width for left and at 0 for right.
    const Point arrowAt{edge - x + shift, target.midY() - y};

    const double requested = bubbleOffset();
    if (requested > 0 && requested > arrowAt.y)
        setBubbleOffset(arrowAt.y - arrow.width);
    else if (requested < 0 && std::abs(requested) > height)
        setBubbleOffset(-(arrowAt.y - arrow.height));
    const Rect room = container->frame();
    if (auto kept = offsetKeptInside(bubbleOffset(), y, height, room.origin.y, room.size.height, margin))
        setBubbleOffset(*kept);
    y += bubbleOffset();

    return {Rect(x, y, width + 2 * border, height + 2 * border), arrowAt};
}

Rect BubbleTip::rectContained(const Rect& rect) const {
    auto container = containerView();
    if (!container) return Rect::zero();
    const Rect bounds = container->frame();
    const double margin = edgeMargin();
    // The tests read the untouched rect and write to the copy, so where both sides stick out the
    // right or bottom correction stands.
    Rect result = rect;
    if (bounds.origin.x > rect.origin.x) result.origin.x = margin;
    if (bounds.origin.y > rect.origin.y) result.origin.y = margin;
    if (rect.origin.x + rect.size.width > bounds.origin.x + bounds.size.width)
        result.origin.x = bounds.origin.x + bounds.size.width - rect.size.width - margin;
    if (rect.origin.y + rect.size.height > bounds.origin.y + bounds.size.height)
        result.origin.y = bounds.origin.y + bounds.size.height - rect.size.height - margin;
    return result;
}

// Runs again on every refresh, so the label, mask, recognizers and observers are each added or
// created only when not there yet.
void BubbleTip::setup() {
    auto container = containerView();
    if (!container) return;
    setBackgroundColor(ui::Color::clearColor());

    const auto [dir, p, e, arrow, border, margin, target] = styling();
    // Beside the target the text gets only the room left between it and the container's edge.
    if (dir == BubbleTipDirection::left)
        maxWidth_ = std::fmin(maxWidth_, target.origin.x - 2 * p - (e.left + e.right) - arrow.width);
    else if (dir == BubbleTipDirection::right)
        maxWidth_ = std::fmin(maxWidth_, container->bounds().size.width - target.origin.x -
                                             target.size.width - 2 * p - (e.left + e.right) - arrow.width);
    // The narrowed width stays in maxWidth_, so repeated layouts can only make it smaller; present
    // starts from a fresh one. A target at 200 with padding 10, no edge insets and an arrow 10
    // wide leaves 170 on its left.
    textBounds_ = textBounds(text(), attributedText_, customView_, font(), p, e, maxWidth_);

    // The anchor point sits on the arrow's tip (the centre without an arrow): the scale animations
    // grow the bubble out of it.
    ui::Layer& layer = this->layer();
    // A layer hangs by its anchor point, so a new anchor comes with a shift of its position. This
    // happens before setFrame below, which then places the bubble with the new anchor in force.
    auto anchorAt = [&layer](Point anchor, Point shift) {
        layer.setAnchorPoint(anchor);
        const Point position = layer.position();
        layer.setPosition({position.x + shift.x, position.y + shift.y});
    };
    Rect bubble;
    switch (dir) {
        case BubbleTipDirection::up: {
            std::tie(bubble, arrowPosition_) = setupVertically();
            // The arrow is on the bottom edge, hence 1. A tip at 30 on a bubble 120 wide gives
            // 0.25 across.
            const Point anchor{unitAlong(arrowPosition_.x, bubble.size.width), 1};
            anchorAt(anchor, {bubble.size.width * anchor.x, bubble.size.height * 0.5});
            break;
        }
        case BubbleTipDirection::down: {
            std::tie(bubble, arrowPosition_) = setupVertically();
            // The arrow takes the top strip of the bubble, so the text moves down by its height.
            // For up it lies below the text, which can stay.
            textBounds_.origin.y += arrow.height;
            const Point anchor{unitAlong(arrowPosition_.x, bubble.size.width), 0};
            anchorAt(anchor, {bubble.size.width * anchor.x, -bubble.size.height * 0.5});
            break;
        }
        case BubbleTipDirection::left: {
            std::tie(bubble, arrowPosition_) = setupHorizontally();
            // The arrow is on the right edge, after the text, so textBounds_ needs no move.
            const Point anchor{1, unitAlong(arrowPosition_.y, bubble.size.height)};
            anchorAt(anchor, {-bubble.size.width * 0.5, bubble.size.height * anchor.y});
            break;
        }
        case BubbleTipDirection::right: {
            std::tie(bubble, arrowPosition_) = setupHorizontally();
            // The arrow takes the left strip here, so the text starts after it.
            textBounds_.origin.x += arrow.height;
            const Point anchor{0, unitAlong(arrowPosition_.y, bubble.size.height)};
            anchorAt(anchor, {bubble.size.width * 0.5, bubble.size.height * anchor.y});
            break;
        }
        case BubbleTipDirection::none: {
            // The border is counted in already, since no setup helper adds it for a bubble without
            // an arrow.
            const double width = textBounds_.size.width + 2 * p + e.left + e.right + 2 * border;
            const double height = textBounds_.size.height + 2 * p + e.top + e.bottom + 2 * border;
            bubble = rectContained({target.midX() - width / 2, target.midY() - height / 2, width, height});
            arrowPosition_ = Point::zero();
            layer.setAnchorPoint({0.5, 0.5});
            layer.setPosition({target.midX(), target.midY()});
            break;
        }
    }

    label_->setFrame(textBounds_);
    if (!label_->superview()) addSubview(label_);
    setFrame(bubble);
    if (customView_) customView_->setFrame(textBounds_);

    // The mask is created once, with the colour set at that moment, and resized on each layout. It
    // is not put on screen here.
    if (shouldShowMask()) {
        if (!backgroundMask_) {
            backgroundMask_ = ui::View::create();
            backgroundMask_->setBackgroundColor(maskColor());
        }
        backgroundMask_->setFrame(container->bounds());
    } else if (backgroundMask_) {
        backgroundMask_->removeFromSuperview();
    }

    // Nothing but a render calls draw() here, so the label takes its content now as well.
    refreshLabel();
    setNeedsDisplay();

    auto self = weakSelf().lock();
    if (!self) return;  // not owned by a shared pointer: no targets to register
    if (shouldDismissOnTap() || shouldDismissOnTapOutside()) {
        if (!tapGestureRecognizer_) {
            tapGestureRecognizer_ = ui::TapGestureRecognizer::create(self, &BubbleTip::handleTap);
            // Touches still reach the views inside the bubble, such as controls in a custom view.
            tapGestureRecognizer_->cancelsTouchesInView = false;
            addGestureRecognizer(tapGestureRecognizer_);
        }
        // Only created here: the recognizers for the outside join the container in didShow and
        // leave it in hide.
        if (shouldDismissOnTapOutside() && !tapRemoveGestureRecognizer_)
            tapRemoveGestureRecognizer_ =
                ui::TapGestureRecognizer::create(self, &BubbleTip::handleTapOutside);
    }
    if (shouldDismissOnSwipeOutside() && !swipeGestureRecognizer_) {
        swipeGestureRecognizer_ = ui::SwipeGestureRecognizer::create(self, &BubbleTip::handleSwipeOutside);
        swipeGestureRecognizer_->direction = swipeRemoveGestureDirection();
    }
    // Once per tooltip: every layout registering again would deliver each notification many times.
    if (observerTokens_.empty()) {
        auto& center = foundation::NotificationCenter::defaultCenter();
        observerTokens_.push_back(center.addObserver(self, &BubbleTip::handleApplicationActive,
                                                     ui::kApplicationDidBecomeActiveNotification));
        observerTokens_.push_back(center.addObserver(self, &BubbleTip::handleApplicationResignActive,
                                                     ui::kApplicationWillResignActiveNotification));
    }
}

// Plain text is given the bubble's font, colour and alignment, while attributed text keeps its
// own. When show presents a custom view both are empty, so the label gets no content.
void BubbleTip::refreshLabel() {
    paragraphStyle_.alignment = textAlignment();
    const ui::TextAttributes attributes{font(), textColor(), paragraphStyle_};
    if (auto plain = text())
        label_->setAttributedText(ui::AttributedString(*plain, attributes));
    else
        label_->setAttributedText(attributedText_);
}

// ---- Presentation

void BubbleTip::beginPresentation() {
    // Raised before the animations are removed, so a completion set off by the removal finds a
    // changed cycle and does nothing.
    ++cycle_;
    ui::Transaction::begin();
    layer().removeAllAnimations();
    ui::Transaction::commit();
    // Reset before the layout, because a view's frame is only meaningful under the identity
    // transform.
    setTransform(ui::AffineTransform::identity());
    shouldBounce_ = false;
}

void BubbleTip::present(BubbleTipDirection direction, const std::shared_ptr<ui::View>& in, double maxWidth,
                        const std::shared_ptr<ui::View>& customView, const Rect& from,
                        std::optional<double> duration) {
    direction_ = direction;
    containerView_ = in;
    maxWidth_ = maxWidth;
    replaceCustomView(customView);
    // Runs setup, so everything stored above has to come first.
    setFrom(from);
    // From here until didShow has run its handler, an unforced hide is ignored.
    isAnimating_ = true;
    // The timer is not bound to a cycle, so one left from an earlier show would hide this
    // presentation.
    if (dismissTimer_) dismissTimer_->invalidate();
    setNeedsLayout();
    performEntranceAnimation(inThisCycle([duration](BubbleTip& self) { self.didShow(duration); }));
}

void BubbleTip::replaceCustomView(const std::shared_ptr<ui::View>& view) {
    // Null just takes the old view away. Passing the current view again removes it and adds it
    // back.
    if (customView_) customView_->removeFromSuperview();
    customView_ = view;
    if (!customView_) return;
    addSubview(customView_);
    customView_->layoutIfNeeded();
}

void BubbleTip::show(const std::string& text, BubbleTipDirection direction, double maxWidth,
                     const std::shared_ptr<ui::View>& in, const Rect& from, std::optional<double> duration) {
    // Holds the bubble until the call ends, even if its last other owner lets go meanwhile.
    auto keep = weakSelf().lock();
    beginPresentation();
    attributedText_.reset();
    setText(text);
    setAccessibilityLabel(text);
    present(direction, in, maxWidth, nullptr, from, duration);
}

void BubbleTip::show(const ui::AttributedString& attributedText, BubbleTipDirection direction,
                     double maxWidth, const std::shared_ptr<ui::View>& in, const Rect& from,
                     std::optional<double> duration) {
    auto keep = weakSelf().lock();
    beginPresentation();
    // This also clears the accessibility label, which is why the label is set from the attributed
    // text afterwards.
    setText(std::nullopt);
    attributedText_ = attributedText;
    setAccessibilityLabel(attributedText.string());
    present(direction, in, maxWidth, nullptr, from, duration);
}

void BubbleTip::show(const std::shared_ptr<ui::View>& customView, BubbleTipDirection direction,
                     const std::shared_ptr<ui::View>& in, const Rect& from, std::optional<double> duration) {
    auto keep = weakSelf().lock();
    beginPresentation();
    setText(std::nullopt);
    attributedText_.reset();
    // The bubble wraps the view at its current width.
    present(direction, in, customView ? customView->frame().size.width : 0, customView, from, duration);
}

void BubbleTip::didShow(std::optional<double> duration) {
    // Saved because the appear handler may start a new cycle.
    const auto cycle = cycle_;
    if (auto container = containerView()) {
        // Attached only now, so a tap or swipe outside during the entrance does not dismiss the
        // bubble.
        if (tapRemoveGestureRecognizer_) container->addGestureRecognizer(tapRemoveGestureRecognizer_);
        if (swipeGestureRecognizer_) container->addGestureRecognizer(swipeGestureRecognizer_);
    }
    if (auto handler = appearHandler()) handler(*this);
    if (cycle != cycle_) return;  // the handler showed or hid it again
    if (startActionAnimationOnShow()) startActionAnimation();
    // Cleared after the handler, so an unforced hide from inside it has no effect, while a forced
    // one ends this presentation.
    isAnimating_ = false;
    // Without a duration the bubble stays until something hides it.
    if (duration) {
        // The timer hides as a tap would: not in the middle of another animation.
        dismissTimer_ =
            foundation::Timer::scheduledTimer(*duration, false, [weak = weakSelf()](foundation::Timer&) {
                if (auto self = weak.lock()) self->hide(false);
            });
    }
}

void BubbleTip::update(const std::string& text) {
    setText(text);
    refreshBubble();
}

void BubbleTip::update(const ui::AttributedString& attributedText) {
    attributedText_ = attributedText;
    refreshBubble();
}

void BubbleTip::update(const std::shared_ptr<ui::View>& customView) {
    // Swap the views as show does, so the old one does not stay on screen under the new layout.
    replaceCustomView(customView);
    refreshBubble();
}

// Works in three stages: the action animation is ended, a cross-dissolve of 0.2 seconds runs setup
// with the new content, then the action animation starts. The first and last stages are bound to
// the cycle, so a hide or show in between stops the chain.
void BubbleTip::refreshBubble() {
    dismissActionAnimation(inThisCycle([](BubbleTip& self) {
        auto weak = self.weakSelf();
        ui::View::animate(
            0.2, 0,
            ui::AnimationOptions::transitionCrossDissolve | ui::AnimationOptions::beginFromCurrentState,
            [weak] {
                if (auto tip = weak.lock()) tip->setup();
            },
            [restart = self.inThisCycle([](BubbleTip& tip) { tip.startActionAnimation(); })](bool) {
                restart();
            });
    }));
}

void BubbleTip::hide(bool forced) {
    // An unforced hide gives way to a running entrance or exit; a forced one breaks in.
    if (!forced && isAnimating()) return;
    auto keep = weakSelf().lock();
    // Makes a pending entrance step stale, so didShow cannot run after the hide has begun.
    ++cycle_;
    ui::Transaction::begin();
    layer().removeAllAnimations();
    setTransform(ui::AffineTransform::identity());
    ui::Transaction::commit();
    shouldBounce_ = false;
    isAnimating_ = true;
    if (dismissTimer_) dismissTimer_->invalidate();
    dismissTimer_.reset();
    if (auto container = containerView()) {
        if (tapRemoveGestureRecognizer_) container->removeGestureRecognizer(tapRemoveGestureRecognizer_);
        if (swipeGestureRecognizer_) container->removeGestureRecognizer(swipeGestureRecognizer_);
    }
    // Wrapped after cycle_ was raised, so it belongs to this hide. A show before the exit ends
    // makes it stale, and the bubble stays on screen.
    auto hidden = inThisCycle([](BubbleTip& self) { self.didHide(); });
    // In the background nobody would see an exit animation.
    if (isApplicationInBackground_ == true) {
        hidden();
        return;
    }
    performExitAnimation(std::move(hidden));
}

void BubbleTip::didHide() {
    // Leaving the superview may drop the last other owner, and members are still used after that.
    auto keep = weakSelf().lock();
    replaceCustomView(nullptr);
    // The empty completion means nothing is started afterwards.
    dismissActionAnimation({});
    if (backgroundMask_) backgroundMask_->removeFromSuperview();
    removeFromSuperview();
    layer().removeAllAnimations();
    setTransform(ui::AffineTransform::identity());
    // A fade-out leaves the bubble transparent; the next entrance may not fade it back in.
    setAlpha(1);
    isAnimating_ = false;
    // Called last, with the state already reset, so the handler may show the bubble again.
    if (auto handler = dismissHandler()) handler(*this);
}

// ---- Gestures and application state

void BubbleTip::handleTap(ui::GestureRecognizer&) {
    // The recognizer also exists when only outside taps dismiss, so the setting is asked here. The
    // handler is called whether or not the bubble hides.
    if (shouldDismissOnTap()) hide(false);
    if (auto handler = tapHandler()) handler(*this);
}

void BubbleTip::handleTapOutside(ui::GestureRecognizer&) {
    // Read at the time of the tap, so switching the setting off later still takes effect on an
    // attached recognizer.
    if (shouldDismissOnTapOutside()) hide(false);
    if (auto handler = tapOutsideHandler()) handler(*this);
}

void BubbleTip::handleSwipeOutside(ui::GestureRecognizer&) {
    if (shouldDismissOnSwipeOutside()) hide(false);
    if (auto handler = swipeOutsideHandler()) handler(*this);
}

void BubbleTip::handleApplicationActive() {
    isApplicationInBackground_ = false;
}

void BubbleTip::handleApplicationResignActive() {
    // Merely losing the active state counts as background here, so a hide in that state skips the
    // exit animation and goes straight to didHide.
    isApplicationInBackground_ = true;
}

}  // namespace tarvo
