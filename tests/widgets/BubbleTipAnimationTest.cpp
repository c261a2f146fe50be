/*
 * Checks which animations a BubbleTip starts, with what timings, and what state they leave behind.
 * The scope's clock is moved by hand: a test shows, hides, updates or stops the bubble, advances
 * the clock past a phase boundary, then looks up what ui::Animation recorded for that view and key
 * path. An entrance takes 0.4 s unless overridden, the action animation follows until it is
 * stopped, and an animated exit takes 0.2 s, so the advances are chosen to land inside a phase or
 * just past it. The recording is static state shared by all views, hence the clears between
 * phases.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "tarvo/platform/ui/Animation.h"
#include "tarvo/platform/ui/TextMeasurer.h"
#include "tarvo/widgets/BubbleTip.h"
#include "tests/support/ui/Interaction.h"
#include "tests/support/ui/UiTestScope.h"
#include "tests/widgets/BubbleTipTestSupport.h"

namespace tarvo {
namespace {

using testing::transformNear;
using ui::AffineTransform;
using ui::AnimationKind;
using ui::AnimationOptions;
using ui::Rect;

// Member order matters: the scope and the fixed measurer are built before the container and the
// tip, and, as members are destroyed in reverse, they outlive these pointers. The fixture also
// keeps the container alive, because the tip treats a released container as none.
class BubbleTipAnimations : public ::testing::Test {
  protected:
    testing::UiTestScope scope;
    ui::ScopedTextMeasurer measurer{std::make_shared<ui::FixedAdvanceTextMeasurer>()};
    std::shared_ptr<ui::View> container = ui::View::create({0, 0, 320, 200});
    std::shared_ptr<BubbleTip> tip = BubbleTip::create();
    const Rect target{100, 120, 24, 24};

    // The recording is static and could hold entries made before the test body runs, so it is
    // emptied last; the size checks below count from here.
    BubbleTipAnimations() {
        tip->setFont(ui::Font::systemFont(10));
        ui::Animation::clearRecorded();
    }

    void show(BubbleTipDirection direction = BubbleTipDirection::up) {
        tip->show("Ayuda", direction, 220, container, target);
    }
    // Animations of `view` recorded since the last clear, optionally of one key path only.
    std::vector<std::shared_ptr<ui::Animation>> recorded(const std::shared_ptr<ui::View>& view,
                                                         const std::string& keyPath = {}) const {
        std::vector<std::shared_ptr<ui::Animation>> found;
        // Views are matched by pointer, so the mask's animations never count as the bubble's. The
        // recorded order is kept, which lets callers take back() as the newest.
        for (const auto& a : ui::Animation::recorded())
            if (a->view() == view && (keyPath.empty() || a->keyPath == keyPath)) found.push_back(a);
        return found;
    }
    // Null when nothing was recorded since the last clear, so callers assert on the result before
    // reading it.
    std::shared_ptr<ui::Animation> lastTransform() const {
        auto all = recorded(tip, "transform");
        return all.empty() ? nullptr : all.back();
    }
};

// Shared by the bubble's entrances and the shrinking exit; the action animations have option sets
// of their own.
constexpr auto kIn = AnimationOptions::curveEaseInOut | AnimationOptions::beginFromCurrentState;

// The clock is not advanced here: show() has recorded the entrance by the time it returns. The
// size check also proves that no action animation has touched the transform yet.
TEST_F(BubbleTipAnimations, ScaleEntranceSpringsOutOfTheArrowTip) {
    show();
    auto entrance = recorded(tip, "transform");
    ASSERT_EQ(entrance.size(), 1u);
    EXPECT_EQ(entrance[0]->kind, AnimationKind::spring);
    EXPECT_DOUBLE_EQ(entrance[0]->duration, 0.4);
    EXPECT_EQ(entrance[0]->delay, 0);
    EXPECT_EQ(entrance[0]->dampingRatio, 0.6);
    EXPECT_EQ(entrance[0]->initialVelocity, 1.5);
    EXPECT_EQ(entrance[0]->options, kIn);
    EXPECT_TRUE(transformNear(entrance[0]->fromValue, AffineTransform::makeScale(0, 0)));
    EXPECT_TRUE(transformNear(entrance[0]->toValue, AffineTransform::identity()));
    EXPECT_EQ(tip->layer().anchorPoint().y, 1);  // grows from the arrow's tip
}

// Overriding the virtual getters must be enough to change the timing. The entrance then ends at
// 0.1 + 0.8 = 0.9 s: still running at 0.85, which would fail if the delay were left out, and over
// at 0.95.
TEST_F(BubbleTipAnimations, EntranceTimingsAreReadThroughTheGetters) {
    struct Slow : BubbleTip {
        double animationIn() const override { return 0.8; }
        double delayIn() const override { return 0.1; }
    };
    auto slow = ui::make<Slow>();
    slow->show("Ayuda", BubbleTipDirection::up, 220, container, target);
    auto entrance = recorded(slow, "transform");
    ASSERT_EQ(entrance.size(), 1u);
    EXPECT_DOUBLE_EQ(entrance[0]->duration, 0.8);
    EXPECT_DOUBLE_EQ(entrance[0]->delay, 0.1);
    scope.advance(0.85);
    EXPECT_TRUE(slow->isAnimating());
    scope.advance(0.1);
    EXPECT_FALSE(slow->isAnimating());
}

struct TransitionCase {
    BubbleTipDirection direction;
    double dx, dy;  // before the 0.6 scale
};

// The starting transform scales the offset along with the bubble. For up, the 120 points to the
// container's top become a translation of 0.6 * -120 = -72; for right, 320 - 100 = 220 becomes
// 132.
TEST_F(BubbleTipAnimations, TransitionEntranceComesInFromTheEdgeBehindTheTarget) {
    tip->setEntranceAnimation(BubbleTipEntranceAnimation::transition);
    // Distances come from the target's origin (100, 120) and the 320 x 200 container, not from the
    // target's middle. A bubble without arrow enters like a downward one.
    const TransitionCase cases[] = {
        {BubbleTipDirection::up, 0, -120},
        {BubbleTipDirection::down, 0, 200 - 120},
        {BubbleTipDirection::none, 0, 200 - 120},
        {BubbleTipDirection::left, 100, 0},  // to the right, not the left
        {BubbleTipDirection::right, 320 - 100, 0},
    };
    for (const auto& c : cases) {
        // The same tip is shown again while its previous entrance is still running, so the old
        // records have to go before each case.
        ui::Animation::clearRecorded();
        show(c.direction);
        auto entrance = lastTransform();
        ASSERT_TRUE(entrance);
        EXPECT_EQ(entrance->kind, AnimationKind::spring);
        EXPECT_DOUBLE_EQ(entrance->duration, 0.4);
        EXPECT_TRUE(transformNear(entrance->fromValue, {0.6, 0, 0, 0.6, 0.6 * c.dx, 0.6 * c.dy}))
            << int(c.direction);
    }
}

// One tip goes through two full cycles, fade in with shrink out and then scale in with fade out,
// so that values left over from one exit would show up in the next entrance.
TEST_F(BubbleTipAnimations, FadeEntranceAndBothExitsAnimateWithTheirTimings) {
    tip->setEntranceAnimation(BubbleTipEntranceAnimation::fadeIn);
    show();
    auto fade = recorded(tip, "opacity");
    ASSERT_EQ(fade.size(), 1u);
    EXPECT_EQ(fade[0]->kind, AnimationKind::property);
    EXPECT_DOUBLE_EQ(fade[0]->duration, 0.4);
    EXPECT_EQ(fade[0]->options, kIn);
    EXPECT_EQ(std::get<double>(fade[0]->fromValue), 0);
    EXPECT_EQ(std::get<double>(fade[0]->toValue), 1);
    EXPECT_TRUE(recorded(tip, "transform").empty());
    scope.advance(0.5);

    tip->stopActionAnimation();  // nothing but the exit on the transform
    scope.advance(1);
    ui::Animation::clearRecorded();
    tip->hide();
    auto shrink = lastTransform();
    ASSERT_TRUE(shrink);
    EXPECT_EQ(shrink->kind, AnimationKind::property);
    EXPECT_DOUBLE_EQ(shrink->duration, 0.2);
    EXPECT_EQ(shrink->options, kIn);
    EXPECT_TRUE(transformNear(shrink->toValue, AffineTransform::makeScale(0.0001, 0.0001)));
    // The view's own transform takes the final value as soon as hide() is called, while the
    // animation is still to run. That is why the removal has to reset it: otherwise the next show
    // would start from a shrunken bubble.
    EXPECT_TRUE(transformNear(tip->transform(), AffineTransform::makeScale(0.0001, 0.0001)));
    scope.advance(0.25);
    EXPECT_FALSE(tip->isVisible());
    EXPECT_TRUE(tip->transform().isIdentity());  // reset by the removal

    tip->setExitAnimation(BubbleTipExitAnimation::fadeOut);
    tip->setEntranceAnimation(BubbleTipEntranceAnimation::scale);
    show();
    scope.advance(0.5);
    ui::Animation::clearRecorded();
    tip->hide();
    auto fadeOut = recorded(tip, "opacity");
    ASSERT_EQ(fadeOut.size(), 1u);
    EXPECT_DOUBLE_EQ(fadeOut[0]->duration, 0.2);
    EXPECT_EQ(std::get<double>(fadeOut[0]->toValue), 0);
    scope.advance(0.25);
    EXPECT_FALSE(tip->isVisible());

    // The next scale entrance does not fade: the bubble must not come back invisible.
    show();
    EXPECT_EQ(tip->alpha(), 1);
}

// The test never clears the recording, so the counts are running totals: the first show adds no
// opacity animation to the mask, the exit adds one, and the second show adds another.
TEST_F(BubbleTipAnimations, TheMaskFadesInAndOutWithTheBubble) {
    tip->setShouldShowMask(true);
    show();
    auto mask = tip->backgroundMask();
    ASSERT_TRUE(mask);
    scope.advance(0.5);
    tip->hide();
    auto out = recorded(mask, "opacity");
    ASSERT_EQ(out.size(), 1u);
    EXPECT_DOUBLE_EQ(out[0]->duration, 0.2);
    EXPECT_EQ(std::get<double>(out[0]->toValue), 0);
    scope.advance(0.25);
    EXPECT_FALSE(mask->superview());

    show();
    // Entry 0 is still the fade-out from the hide above, so the new entrance is entry 1. Finding
    // both under one pointer shows that the mask is reused, not made anew.
    auto in = recorded(mask, "opacity");
    ASSERT_EQ(in.size(), 2u);
    EXPECT_EQ(in[1]->kind, AnimationKind::spring);
    EXPECT_EQ(std::get<double>(in[1]->toValue), 1);
    EXPECT_EQ(mask->superview(), container);
}

// The clock stays still after hide(): the bubble has to be gone within the call itself.
TEST_F(BubbleTipAnimations, NoExitRemovesAtOnce) {
    tip->setExitAnimation(BubbleTipExitAnimation::none);
    show();
    scope.advance(0.5);
    tip->hide();
    EXPECT_FALSE(tip->isVisible());
    EXPECT_FALSE(tip->isAnimating());
}

struct BounceCase {
    BubbleTipDirection direction;
    double dx, dy;
};

// One cycle is 0.12 s out and 1.08 s back, 1.2 s in total. On the test's clock the way out runs
// from 0.4 to 0.52, the way back to 1.6, and then the next cycle starts.
TEST_F(BubbleTipAnimations, BounceGoesOutQuicklyAndSpringsBackEveryCycle) {
    const BounceCase cases[] = {
        {BubbleTipDirection::up, 0, -8},   {BubbleTipDirection::none, 0, -8},
        {BubbleTipDirection::down, 0, 8},  {BubbleTipDirection::left, -8, 0},
        {BubbleTipDirection::right, 8, 0},
    };
    tip->setActionAnimation(BubbleTipActionAnimation::bounce());  // the default 8
    for (const auto& c : cases) {
        show(c.direction);
        scope.advance(0.3);
        // Cleared at 0.3, while the entrance is still running, so a transform found at 0.5 can
        // only be the bounce and not the entrance.
        ui::Animation::clearRecorded();
        scope.advance(0.2);  // the bounce's first step started as the entrance ended, at 0.4
        auto out = lastTransform();
        ASSERT_TRUE(out) << int(c.direction);
        EXPECT_EQ(out->kind, AnimationKind::property);
        EXPECT_DOUBLE_EQ(out->duration, 0.12);
        EXPECT_EQ(out->options, AnimationOptions::curveEaseIn | AnimationOptions::allowUserInteraction |
                                    AnimationOptions::beginFromCurrentState);
        EXPECT_TRUE(transformNear(out->toValue, AffineTransform::makeTranslation(c.dx, c.dy)))
            << int(c.direction);

        // Now at 0.6, past the turn at 0.52.
        scope.advance(0.1);
        auto back = lastTransform();
        ASSERT_NE(back, out);
        EXPECT_EQ(back->kind, AnimationKind::spring);
        EXPECT_DOUBLE_EQ(back->duration, 1.08);
        EXPECT_EQ(back->dampingRatio, 0.4);
        EXPECT_EQ(back->initialVelocity, 1.0);
        EXPECT_EQ(back->options,
                  AnimationOptions::allowUserInteraction | AnimationOptions::beginFromCurrentState);
        EXPECT_TRUE(transformNear(back->toValue, AffineTransform::identity()));

        // Now at 1.7, inside the second way out (1.6 to 1.72). A longer advance would find the
        // spring again instead.
        scope.advance(1.1);
        auto again = lastTransform();
        ASSERT_NE(again, back);
        EXPECT_DOUBLE_EQ(again->duration, 0.12);
    }
}

// Stopping must break the chain in which each step starts the next, not just the step in progress,
// and must call the completion once.
TEST_F(BubbleTipAnimations, StoppingTheBounceEasesBackAndEndsTheCycles) {
    tip->setActionAnimation(BubbleTipActionAnimation::bounce(8));
    show();
    scope.advance(0.45);  // going out
    int stopped = 0;
    tip->stopActionAnimation([&] { ++stopped; });
    auto back = lastTransform();
    ASSERT_TRUE(back);
    EXPECT_DOUBLE_EQ(back->duration, 0.5);
    EXPECT_EQ(back->options, AnimationOptions::beginFromCurrentState);
    EXPECT_TRUE(transformNear(back->toValue, AffineTransform::identity()));
    scope.advance(0.6);
    EXPECT_EQ(stopped, 1);
    EXPECT_TRUE(tip->layer().animationKeys().empty());
    ui::Animation::clearRecorded();
    // Three seconds would hold two full cycles of 1.2 s, so a surviving chain could not go
    // unnoticed.
    scope.advance(3);
    EXPECT_TRUE(recorded(tip).empty());
    EXPECT_TRUE(tip->transform().isIdentity());
}

// Unlike the bounce, these are single animations that repeat by themselves, so the same object is
// still running long after its 0.6 s.
TEST_F(BubbleTipAnimations, FloatAndPulseRepeatUntilStopped) {
    tip->setActionAnimation(BubbleTipActionAnimation::floating());
    show(BubbleTipDirection::left);
    scope.advance(0.5);
    auto drift = lastTransform();
    ASSERT_TRUE(drift);
    EXPECT_DOUBLE_EQ(drift->duration, 0.6);
    EXPECT_EQ(drift->options, AnimationOptions::curveEaseInOut | AnimationOptions::repeat |
                                  AnimationOptions::autoreverse | AnimationOptions::beginFromCurrentState |
                                  AnimationOptions::allowUserInteraction);
    // The drift has a sideways part as well as the one along the direction: (-8, 8) for left with
    // the default 8, and (3, -3) for up with 3 below.
    EXPECT_TRUE(transformNear(drift->toValue, AffineTransform::makeTranslation(-8, 8)));
    EXPECT_TRUE(drift->repeatsForever());
    scope.advance(10);
    EXPECT_TRUE(drift->isRunning());
    tip->stopActionAnimation();
    scope.advance(0.6);
    EXPECT_FALSE(drift->isRunning());
    EXPECT_TRUE(tip->transform().isIdentity());

    tip->setActionAnimation(BubbleTipActionAnimation::pulse());
    // Started directly, without another show(), on a bubble that is already visible.
    tip->startActionAnimation();
    auto pulse = lastTransform();
    ASSERT_TRUE(pulse);
    EXPECT_TRUE(transformNear(pulse->toValue, AffineTransform::makeScale(1.1, 1.1)));
    EXPECT_TRUE(pulse->repeatsForever());

    tip->setActionAnimation(BubbleTipActionAnimation::floating(3));
    show(BubbleTipDirection::up);
    scope.advance(0.5);
    EXPECT_TRUE(transformNear(lastTransform()->toValue, AffineTransform::makeTranslation(3, -3)));
}

// A bounce is set but not started on show. It would have begun at 0.4, and the 2 s watched
// afterwards are longer than its cycle, so an empty recording over all key paths means that it
// never ran.
TEST_F(BubbleTipAnimations, NoActionAnimationWhenNotAskedFor) {
    tip->setActionAnimation(BubbleTipActionAnimation::bounce());
    tip->setStartActionAnimationOnShow(false);
    show();
    scope.advance(0.5);
    ui::Animation::clearRecorded();
    scope.advance(2);
    EXPECT_TRUE(recorded(tip).empty());
}

// The three phases are chained: wind-down from 0.45 to 0.95, relayout to 1.15, then the bounce
// again. The advances stop at 1.0 and 1.25 to catch the second and third.
TEST_F(BubbleTipAnimations, AnUpdateWindsTheActionDownRelaysAndStartsItAgain) {
    tip->setActionAnimation(BubbleTipActionAnimation::bounce());
    show();
    scope.advance(0.45);  // bouncing out
    const double narrow = tip->frame().size.width;
    ui::Animation::clearRecorded();
    tip->update(std::string("Una ayuda bastante mas larga"));
    auto windDown = lastTransform();
    ASSERT_TRUE(windDown);
    EXPECT_DOUBLE_EQ(windDown->duration, 0.5);
    // The longer text must not resize the bubble while it is still moving back.
    EXPECT_EQ(tip->frame().size.width, narrow);  // not yet

    scope.advance(0.55);
    auto relayout = recorded(tip, "bounds");
    ASSERT_EQ(relayout.size(), 1u);
    EXPECT_DOUBLE_EQ(relayout[0]->duration, 0.2);
    EXPECT_EQ(relayout[0]->options,
              AnimationOptions::transitionCrossDissolve | AnimationOptions::beginFromCurrentState);
    // The frame already has its final width although the 0.2 s relayout has just begun.
    EXPECT_GT(tip->frame().size.width, narrow);

    scope.advance(0.25);
    // At 1.25 the new way out, 1.15 to 1.27, is still the latest transform.
    auto bounce = lastTransform();
    ASSERT_TRUE(bounce);
    EXPECT_DOUBLE_EQ(bounce->duration, 0.12);
}

}  // namespace
}  // namespace tarvo
