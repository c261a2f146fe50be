/*
 * Brings a tooltip on and off screen and runs the repeating animation that draws the eye while it
 * is shown. The animated entrances set a starting state, add the views and then animate to the
 * resting state; the exits run the other way and share exitTo(). The blocks that change the
 * tooltip refer to it weakly, so a pending animation does not keep it alive. Bounce is chained
 * cycle by cycle through shouldBounce_, while float and pulse repeat until
 * dismissActionAnimation() removes them.
 */
#include "tarvo/platform/ui/Animation.h"
#include "tarvo/widgets/BubbleTip.h"

namespace tarvo {

using ui::AffineTransform;
using ui::AnimationOptions;
using ui::Point;

namespace {

// Calling an empty std::function throws, so this test lets a caller that wants no notice pass
// none.
void call(const BubbleTip::AnimationCompletion& completion) {
    if (completion) completion();
}

// An animation's completion that calls `completion` whether or not the animation finished.
ui::View::Completion finishing(BubbleTip::AnimationCompletion completion) {
    return [completion = std::move(completion)](bool) { call(completion); };
}

}  // namespace

// ---- Entrance

void BubbleTip::addToContainer() {
    auto container = containerView();
    if (!container) return;
    // A mask kept from an earlier show with the mask on stays out while the mask is off.
    if (backgroundMask_ && shouldShowMask()) container->addSubview(backgroundMask_);
    // Added after the mask so that the bubble lies above it.
    if (auto self = weakSelf().lock()) container->addSubview(self);
}

// The completion is moved into the one branch taken. A custom handler gets it with the views
// already added and is then the one to call it; `none` calls it before returning.
void BubbleTip::performEntranceAnimation(AnimationCompletion completion) {
    switch (entranceAnimation()) {
        case BubbleTipEntranceAnimation::scale:
            entranceScale(std::move(completion));
            break;
        case BubbleTipEntranceAnimation::transition:
            entranceTransition(std::move(completion));
            break;
        case BubbleTipEntranceAnimation::fadeIn:
            entranceFadeIn(std::move(completion));
            break;
        case BubbleTipEntranceAnimation::custom:
            addToContainer();
            if (auto handler = entranceAnimationHandler()) handler(std::move(completion));
            break;
        case BubbleTipEntranceAnimation::none:
            addToContainer();
            call(completion);
            break;
    }
}

// Last step of the scale and transition entrances. The caller must already have set the starting
// transform and added the views, since this only animates to the identity transform and a mask
// alpha of 1.
void BubbleTip::entranceSpring(AnimationCompletion completion) {
    ui::View::animate(animationIn(), delayIn(), 0.6, 1.5,
                      AnimationOptions::curveEaseInOut | AnimationOptions::beginFromCurrentState,
                      endState([](BubbleTip& self) { self.setTransform(AffineTransform::identity()); }, 1),
                      finishing(std::move(completion)));
}

void BubbleTip::entranceScale(AnimationCompletion completion) {
    // Set before the bubble is added, so that it is not seen at full size before the animation
    // starts.
    setTransform(AffineTransform::makeScale(0, 0));
    addToContainer();
    entranceSpring(std::move(completion));
}

void BubbleTip::entranceTransition(AnimationCompletion completion) {
    // Comes in from the container's edge behind the target, already shrunk (the shift is scaled too).
    const ui::Rect target = from();
    auto container = containerView();
    const ui::Size room = container ? container->frame().size : ui::Size{};
    Point shift;
    switch (direction()) {
        case BubbleTipDirection::up:
            // A target at y = 300 gives a shift of -300, which the 0.6 scale below turns into 180
            // points upwards.
            shift = {0, -target.origin.y};
            break;
        case BubbleTipDirection::down:
        case BubbleTipDirection::none:
            shift = {0, room.height - target.origin.y};
            break;
        case BubbleTipDirection::left:
            shift = {target.origin.x, 0};
            break;
        case BubbleTipDirection::right:
            shift = {room.width - target.origin.x, 0};
            break;
    }
    setTransform(AffineTransform::makeScale(0.6, 0.6).translatedBy(shift.x, shift.y));
    addToContainer();
    entranceSpring(std::move(completion));
}

void BubbleTip::entranceFadeIn(AnimationCompletion completion) {
    // As in entranceScale(), the starting value is set before the views are added.
    setAlpha(0);
    addToContainer();
    ui::View::animate(
        animationIn(), delayIn(), AnimationOptions::curveEaseInOut | AnimationOptions::beginFromCurrentState,
        endState([](BubbleTip& self) { self.setAlpha(1); }, 1), finishing(std::move(completion)));
}

// ---- Exit (the views stay; removing them is the completion's work)

void BubbleTip::performExitAnimation(AnimationCompletion completion) {
    switch (exitAnimation()) {
        case BubbleTipExitAnimation::scale:
            exitScale(std::move(completion));
            break;
        case BubbleTipExitAnimation::fadeOut:
            exitFadeOut(std::move(completion));
            break;
        case BubbleTipExitAnimation::custom:
            if (auto handler = exitAnimationHandler()) handler(std::move(completion));
            break;
        case BubbleTipExitAnimation::none:
            call(completion);
            break;
    }
}

void BubbleTip::exitScale(AnimationCompletion completion) {
    // An action animation may have left a shift or a scale behind; the shrink starts from the full
    // size.
    setTransform(AffineTransform::identity());
    // Not quite zero: a singular transform cannot be inverted.
    exitTo([](BubbleTip& self) { self.setTransform(AffineTransform::makeScale(0.0001, 0.0001)); },
           std::move(completion));
}

void BubbleTip::exitFadeOut(AnimationCompletion completion) {
    setAlpha(1);
    exitTo([](BubbleTip& self) { self.setAlpha(0); }, std::move(completion));
}

// The two exits differ only in `change`; timing and the mask's fade to 0 are the same for both.
void BubbleTip::exitTo(std::function<void(BubbleTip&)> change, AnimationCompletion completion) {
    ui::View::animate(animationOut(), delayOut(),
                      AnimationOptions::curveEaseInOut | AnimationOptions::beginFromCurrentState,
                      endState(std::move(change), 0), finishing(std::move(completion)));
}

// Builds the block that sets an animation's final values. The mask's alpha is set in the same
// block as the bubble's change, so the two share one duration and curve. If the tooltip is gone by
// the time the block runs, it does nothing.
std::function<void()> BubbleTip::endState(std::function<void(BubbleTip&)> change, double maskAlpha) {
    return [weak = weakSelf(), change = std::move(change), maskAlpha] {
        auto self = weak.lock();
        if (!self) return;
        change(*self);
        if (self->backgroundMask_) self->backgroundMask_->setAlpha(maskAlpha);
    };
}

std::function<void()> BubbleTip::transformTo(const AffineTransform& transform) {
    return [weak = weakSelf(), transform] {
        if (auto self = weak.lock()) self->setTransform(transform);
    };
}

// ---- Action animations

void BubbleTip::startActionAnimation() {
    performActionAnimation();
}

void BubbleTip::stopActionAnimation(std::function<void()> completion) {
    dismissActionAnimation(std::move(completion));
}

void BubbleTip::performActionAnimation() {
    const BubbleTipActionAnimation action = actionAnimation();
    switch (action.kind) {
        case BubbleTipActionAnimation::Kind::bounce:
            // Set before the first cycle, since each cycle reads it at its end to decide on
            // another.
            shouldBounce_ = true;
            bounceAnimation(action.offset.value_or(DefaultBounceOffset));
            break;
        case BubbleTipActionAnimation::Kind::floating:
            floatAnimation(action.offset.value_or(DefaultFloatOffset));
            break;
        case BubbleTipActionAnimation::Kind::pulse:
            pulseAnimation(action.offset.value_or(DefaultPulseFactor));
            break;
        case BubbleTipActionAnimation::Kind::none:
            break;
    }
}

// One cycle has two legs: a quick move out, then a slower return whose completion starts the next
// cycle. The direction, duration and delay are read afresh each time, so changes to them take
// effect while bouncing; the offset is carried over from the start.
void BubbleTip::bounceAnimation(double offset) {
    Point away;
    switch (direction()) {
        case BubbleTipDirection::up:
        case BubbleTipDirection::none:
            away = {0, -offset};
            break;
        case BubbleTipDirection::down:
            away = {0, offset};
            break;
        case BubbleTipDirection::left:
            away = {-offset, 0};
            break;
        case BubbleTipDirection::right:
            away = {offset, 0};
            break;
    }
    // A tenth of the time goes on the way out and the rest on the way back: a duration of 1.5
    // gives 0.15 out and 1.35 back.
    const double out = actionAnimationIn() / 10;
    ui::View::animate(
        out, actionDelayIn(),
        AnimationOptions::curveEaseIn | AnimationOptions::allowUserInteraction |
            AnimationOptions::beginFromCurrentState,
        transformTo(AffineTransform::makeTranslation(away.x, away.y)),
        [weak = weakSelf(), offset](bool finished) {
            auto self = weak.lock();
            if (!self || !finished) return;
            const double in = self->actionAnimationIn();
            ui::View::animate(
                in - in / 10, 0, 0.4, 1.0,
                AnimationOptions::allowUserInteraction | AnimationOptions::beginFromCurrentState,
                self->transformTo(AffineTransform::identity()), [weak, offset](bool finished) {
                    auto tip = weak.lock();
                    if (!tip || !finished || !tip->shouldBounce_) return;
                    // A cycle that takes no time would spin the main thread for ever.
                    if (tip->actionAnimationIn() <= 0 && tip->actionDelayIn() <= 0) return;
                    tip->bounceAnimation(offset);
                });
        });
}

// Drifts diagonally and back: an offset of 10 gives (10, -10) with `up` and (-10, 10) with `left`.
void BubbleTip::floatAnimation(double offset) {
    Point drift;
    switch (direction()) {
        case BubbleTipDirection::up:
        case BubbleTipDirection::none:
            drift = {offset, -offset};
            break;
        case BubbleTipDirection::left:
            drift = {-offset, offset};
            break;
        case BubbleTipDirection::down:
        case BubbleTipDirection::right:
            drift = {offset, offset};
            break;
    }
    // Autoreverse plays the way back as a second run, so each way gets half the duration: 1.2
    // makes 0.6 there and 0.6 back.
    ui::View::animate(actionAnimationIn() / 2, actionDelayIn(),
                      AnimationOptions::curveEaseInOut | AnimationOptions::repeat |
                          AnimationOptions::autoreverse | AnimationOptions::beginFromCurrentState |
                          AnimationOptions::allowUserInteraction,
                      transformTo(AffineTransform::makeTranslation(drift.x, drift.y)));
}

// Direction plays no part here. A factor of 1.1 swells the bubble by a tenth and brings it back.
void BubbleTip::pulseAnimation(double factor) {
    ui::View::animate(actionAnimationIn() / 2, actionDelayIn(),
                      AnimationOptions::curveEaseInOut | AnimationOptions::allowUserInteraction |
                          AnimationOptions::beginFromCurrentState | AnimationOptions::autoreverse |
                          AnimationOptions::repeat,
                      transformTo(AffineTransform::makeScale(factor, factor)));
}

// Settles the bubble back to its untransformed state, then strips what still runs on the layer.
// Clearing shouldBounce_ first keeps a return leg that ends meanwhile from starting another cycle.
void BubbleTip::dismissActionAnimation(std::function<void()> completion) {
    shouldBounce_ = false;
    ui::View::animate(actionAnimationOut() / 2, actionDelayOut(), AnimationOptions::beginFromCurrentState,
                      transformTo(AffineTransform::identity()),
                      [weak = weakSelf(), cycle = cycle_, completion = std::move(completion)](bool) {
                          // cycle_ was copied when the stop was asked for, to compare with its
                          // value now. The caller's completion runs even if the two differ, but
                          // not once the tooltip is gone.
                          auto self = weak.lock();
                          if (!self) return;
                          // Float and pulse never end by themselves; a later show's animations are not ours
                          // to end.
                          if (self->cycle_ == cycle) self->layer().removeAllAnimations();
                          if (completion) completion();
                      });
}

}  // namespace tarvo
