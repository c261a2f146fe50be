/*
 * Checks when view and layer animations end and what their completions are told, with a manual
 * clock instead of waiting. Changes made in an animation block hold at once, while an animation
 * object stays on the layer until its time is up or it is replaced or removed. Completions add
 * their flag to one list, so a test can check how many were delivered, in which order and whether
 * each had finished. Time moves only when a test advances the clock.
 */
#include <gtest/gtest.h>

#include <limits>
#include <optional>
#include <thread>
#include <vector>

#include "tarvo/platform/ui/Animation.h"
#include "tarvo/platform/ui/View.h"
#include "tests/support/ui/UiTestScope.h"

namespace tarvo::ui {
namespace {

class Animations : public ::testing::Test {
  protected:
    // Declared before the view, so the clock and the clean state are in place before anything can
    // animate and outlast the view.
    testing::UiTestScope scope;
    std::shared_ptr<View> view = View::create({0, 0, 100, 100});
    std::vector<bool> results;
    // Each call gives a new completion that adds to the same list, so entries from several blocks
    // stand in order of delivery. It captures the fixture and must not outlive it.
    View::Completion record() {
        return [this](bool finished) { results.push_back(finished); };
    }
};

TEST_F(Animations, ModelValuesAreFinalAtOnceAndCompletionWaitsForTheClock) {
    View::animate(
        0.3, 0.2, AnimationOptions::curveEaseOut, [&] { view->setAlpha(0); }, record());
    EXPECT_EQ(view->alpha(), 0);
    auto running = view->layer().animation("opacity");
    ASSERT_TRUE(running);
    // The start value is the alpha from before the block, as the view itself already reads 0.
    EXPECT_EQ(std::get<double>(running->fromValue), 1);
    EXPECT_EQ(running->duration, 0.3);
    EXPECT_EQ(running->delay, 0.2);
    EXPECT_EQ(running->options, AnimationOptions::curveEaseOut);
    EXPECT_EQ(running->view(), view);

    // Delay and duration end at 0.5: at 0.45 the animation is still running, at 0.55 it is over.
    scope.advance(0.45);
    EXPECT_TRUE(results.empty());
    scope.advance(0.1);
    EXPECT_EQ(results, std::vector<bool>{true});
    EXPECT_FALSE(view->layer().animation("opacity"));  // removed once done
    // The recorded list keeps the animation after the layer has let it go.
    ASSERT_EQ(Animation::recorded().size(), 1u);
}

// A host keeps no list of what it animated: animations that are over are let go.
TEST(AnimationRecording, OffByDefaultSoFinishedAnimationsAreLetGo) {
    // Only the clock is replaced here, since the full user-interface scope would switch recording
    // on.
    testing::ManualClockScope clock;
    ASSERT_FALSE(Animation::isRecording());
    auto view = View::create({0, 0, 100, 100});
    // Weak references, so the test does not itself keep the animations alive.
    std::vector<std::weak_ptr<const Animation>> made;
    for (int i = 0; i < 20; ++i) {
        View::animate(0.25, [&] {
            // Alpha and centre take a new value in every round, because an unchanged property
            // would start no animation.
            view->setAlpha(i % 2 == 0 ? 0 : 1);
            view->setCenter({double(i), 0});
        });
        made.push_back(view->layer().animation("opacity"));
        made.push_back(view->layer().animation("position"));
        // Both animations are alive before the clock moves, so their expiry at the end comes from
        // finishing and not from never having been kept.
        ASSERT_FALSE(made.end()[-1].expired());
        ASSERT_FALSE(made.end()[-2].expired());
        clock.advance(0.3);
    }
    EXPECT_TRUE(Animation::recorded().empty());
    for (const auto& animation : made) EXPECT_TRUE(animation.expired());
}

TEST_F(Animations, ZeroDurationCompletesOnTheNextPassWithoutAnimating) {
    View::animate(
        0,
        [&] {
            view->setCenter({1, 1});
        },
        record());
    EXPECT_TRUE(results.empty());
    // No animation reaches the layer, yet the completion still waits for the run loop instead of
    // running inside the call.
    EXPECT_TRUE(view->layer().animationKeys().empty());
    scope.runUntilIdle();
    EXPECT_EQ(results, std::vector<bool>{true});
}

TEST_F(Animations, SupersededOrRemovedAnimationsFinishFalseButNeverInsideTheCall) {
    View::animate(
        1, [&] { view->setAlpha(0.5); }, record());
    // Empty until the block runs, so a block that never ran would not be mistaken for one that saw
    // no results.
    std::optional<std::size_t> seenInside;
    View::animate(
        1,
        [&] {
            view->setAlpha(0.2);
            seenInside = results.size();
        },
        record());
    EXPECT_EQ(seenInside, 0u);
    EXPECT_EQ(results, std::vector<bool>{false});  // delivered once the second call returned

    // Outside an animation block or transaction, removal delivers the completion before the call
    // returns.
    view->layer().removeAllAnimations();
    EXPECT_EQ(results, (std::vector<bool>{false, false}));
    scope.advance(2);
    EXPECT_EQ(results.size(), 2u);  // no second delivery from the clock
}

// The last reference to an animating view may go on another thread (a completion that captured it): its
// animations still end there as not finished, and their completion runs on the main run loop.
TEST_F(Animations, AViewLetGoOffTheMainThreadEndsItsAnimationsOnTheMainRunLoop) {
    std::vector<std::thread::id> ranOn;
    View::animate(
        1, [&] { view->setAlpha(0.5); },
        [&](bool finished) {
            results.push_back(finished);
            ranOn.push_back(std::this_thread::get_id());
        });
    std::weak_ptr<View> gone = view;
    // The fixture's only reference moves into the thread and is dropped there. Joining makes sure
    // the view is gone before the checks, and the still empty list shows that the completion did
    // not run on that thread.
    std::thread([last = std::move(view)]() mutable { last.reset(); }).join();
    ASSERT_TRUE(gone.expired());
    EXPECT_TRUE(results.empty());
    scope.runUntilIdle();
    EXPECT_EQ(results, std::vector<bool>{false});
    EXPECT_EQ(ranOn, std::vector<std::thread::id>{std::this_thread::get_id()});
}

TEST_F(Animations, ABlockEndsWhenAllItsPropertiesHaveAndFalseIfAnyWasReplaced) {
    View::animate(
        1,
        [&] {
            view->setAlpha(0.5);
            view->setFrame({10, 10, 50, 50});  // position and bounds
        },
        record());
    // One for alpha, and two for the frame, which changes both position and size.
    EXPECT_EQ(view->layer().animationKeys().size(), 3u);
    View::animate(
        0.5, [&] { view->setAlpha(1); }, record());
    EXPECT_TRUE(results.empty());  // the frame part is still running
    // At 0.6 the second block, 0.5 long, is done and reports true. The first lost its alpha to it
    // but waits for position and bounds, so its false comes only once the clock passes 1.
    scope.advance(0.6);
    EXPECT_EQ(results, std::vector<bool>{true});
    scope.advance(0.5);
    EXPECT_EQ(results, (std::vector<bool>{true, false}));
}

TEST_F(Animations, RemovalInsideATransactionIsDeliveredAfterTheOutermostCommit) {
    bool sawIdentity = false;
    View::animate(
        1, [&] { view->setTransform(AffineTransform::makeScale(0.1, 0.1)); },
        [&](bool finished) {
            results.push_back(finished);
            sawIdentity = view->transform().isIdentity();  // what the transaction did after the removal
        });
    Transaction::begin();
    Transaction::begin();
    view->layer().removeAllAnimations();
    // Set after the removal on purpose: a completion run by the removal itself would still see the
    // scaled transform.
    view->setTransform(AffineTransform::identity());
    // The inner commit delivers nothing, since the outer transaction is still open.
    Transaction::commit();
    EXPECT_TRUE(results.empty());
    Transaction::commit();
    EXPECT_EQ(results, std::vector<bool>{false});
    EXPECT_TRUE(sawIdentity);
}

TEST_F(Animations, RepeatingAnimationsNeverFinishByThemselves) {
    View::animate(
        0.2, 0, AnimationOptions::repeat | AnimationOptions::autoreverse,
        [&] { view->setTransform(AffineTransform::makeTranslation(0, -8)); }, record());
    // Far past the 0.2 of one round; only the removal below ends it, and it then counts as not
    // finished.
    scope.advance(5);
    EXPECT_TRUE(results.empty());
    EXPECT_TRUE(view->layer().animation("transform"));
    view->layer().removeAnimation("transform");
    EXPECT_EQ(results, std::vector<bool>{false});
}

TEST_F(Animations, LayerAnimationsLiveForTheirDurationAndTransitionsAreRecordedWithOptions) {
    auto fade = BasicAnimation::create("contents");
    fade->duration = 0.25;
    std::vector<bool> stopped;
    fade->didStop = [&](bool finished) { stopped.push_back(finished); };
    // The layer files the animation under the name given here, not under the property it animates.
    view->layer().addAnimation(fade, "fade");
    // The two steps reach 0.2 and 0.3, on either side of the duration of 0.25.
    scope.advance(0.2);
    EXPECT_EQ(view->layer().animation("fade"), fade);
    scope.advance(0.1);
    EXPECT_FALSE(view->layer().animation("fade"));
    EXPECT_EQ(stopped, std::vector<bool>{true});

    auto forever = BasicAnimation::create("transform.scale");
    // An endless repeat count keeps a layer animation alive just as the repeat option does for a
    // view.
    forever->repeatCount = std::numeric_limits<double>::infinity();
    view->layer().addAnimation(forever, "pulse");
    scope.advance(10);
    EXPECT_TRUE(view->layer().animation("pulse"));

    View::transition(
        view, 0.4, AnimationOptions::transitionFlipFromTop, [&] { view->setAlpha(0.3); }, record());
    EXPECT_FALSE(view->layer().animation("opacity"));  // content changes at once inside a transition
    auto transition = view->layer().animation("transition");
    ASSERT_TRUE(transition);
    EXPECT_EQ(transition->kind, AnimationKind::transition);
    EXPECT_EQ(transitionOf(transition->options), AnimationOptions::transitionFlipFromTop);
    scope.advance(0.5);
    EXPECT_EQ(results, std::vector<bool>{true});
    // The fade, the pulse and the transition; the alpha change inside the transition added none of
    // its own.
    ASSERT_EQ(Animation::recorded().size(), 3u);
}

TEST_F(Animations, SpringsRecordTheirParametersAndUnanimatedChangesStayOut) {
    View::animate(0.5, 0, 0.7, 2, AnimationOptions::none, [&] {
        view->setCenter({0, 0});
        // Switching animation off works inside a running animation block too, so alpha changes
        // without an entry of its own and only the position is left on the layer.
        View::performWithoutAnimation([&] { view->setAlpha(0.5); });
        view->setCenter({0, 0});  // unchanged again: nothing more
    });
    auto spring = view->layer().animation("position");
    ASSERT_TRUE(spring);
    EXPECT_EQ(spring->kind, AnimationKind::spring);
    EXPECT_EQ(spring->dampingRatio, 0.7);
    EXPECT_EQ(spring->initialVelocity, 2);
    EXPECT_EQ(view->layer().animationKeys(), std::vector<std::string>{"position"});
}

}  // namespace
}  // namespace tarvo::ui
