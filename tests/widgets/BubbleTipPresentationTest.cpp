/*
 * Drives a BubbleTip through show, update and hide on a simulated clock and checks what a user
 * would notice: visibility, animation state, gestures, content and handler calls. The fixture puts
 * the bubble and its anchor button in a window, and its handlers only add to counters. A test
 * calls show or hide, moves time on with scope.advance, then compares the state and the counters.
 * The waits rest on an entrance of about 0.4 seconds and an exit of about 0.2, so changing those
 * lengths means revisiting the waits.
 */
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "tarvo/platform/foundation/NotificationCenter.h"
#include "tarvo/platform/ui/Application.h"
#include "tarvo/platform/ui/Button.h"
#include "tarvo/platform/ui/TextMeasurer.h"
#include "tarvo/platform/ui/Window.h"
#include "tarvo/widgets/BubbleTip.h"
#include "tests/support/ui/Interaction.h"
#include "tests/support/ui/UiTestScope.h"
#include "tests/widgets/BubbleTipTestSupport.h"

namespace tarvo {
namespace {

using testing::InspectableBubbleTip;
using ui::Point;
using ui::Rect;

// A point of the face well away from the bubble and the button.
constexpr Point kOutside{20, 20};

// The carousel's bubble over a help button near the bottom right of a 320 x 200 card face, in a window.
class BubbleTipPresentation : public ::testing::Test {
  protected:
    // Members are built in this order and destroyed in reverse, so the clock scope and the text
    // measurer exist before any view is made and outlive the bubble, the window and the face.
    testing::UiTestScope scope;
    ui::ScopedTextMeasurer measurer{std::make_shared<ui::FixedAdvanceTextMeasurer>()};
    std::shared_ptr<ui::View> face = ui::View::create({0, 0, 320, 200});
    std::shared_ptr<ui::Button> help = ui::Button::create();
    std::shared_ptr<ui::Window> window;
    std::shared_ptr<InspectableBubbleTip> tip = ui::make<InspectableBubbleTip>();
    int taps = 0, tapsOutside = 0, swipesOutside = 0, appearances = 0, dismissals = 0;

    BubbleTipPresentation() {
        // The button's middle is at x = 280 + 12 = 292, so a bubble 220 wide centred on it would
        // reach 402, past the face's right edge at 320. The arrow therefore can't be assumed to
        // sit at the bubble's own middle.
        help->setFrame({280, 150, 24, 24});
        face->addSubview(help);
        window = testing::showInWindow(face, ui::Size{320, 480});
        testing::styleLikeTheCarousel(*tip);
        // The handlers capture the fixture and leave the bubble alone, so the counters record
        // calls without changing the outcome. A test that needs a handler with an effect replaces
        // one of them.
        tip->setTapHandler([this](BubbleTip&) { ++taps; });
        tip->setTapOutsideHandler([this](BubbleTip&) { ++tapsOutside; });
        tip->setSwipeOutsideHandler([this](BubbleTip&) { ++swipesOutside; });
        tip->setAppearHandler([this](BubbleTip&) { ++appearances; });
        tip->setDismissHandler([this](BubbleTip&) { ++dismissals; });
    }

    // Without a duration no timer runs and the bubble stays until something hides it. The 220 is
    // the width at which the text wraps.
    void show(std::optional<double> duration = std::nullopt) {
        tip->show(testing::kSecurityCodeHint, BubbleTipDirection::up, 220, face, help->frame(), duration);
    }
    // Shown, entrance done.
    void showAndSettle(std::optional<double> duration = std::nullopt) {
        show(duration);
        scope.advance(0.5);
        // A fatal assertion in a helper returns from the helper only, so the calling test carries
        // on after a failure here.
        ASSERT_FALSE(tip->isAnimating());
    }
    // Looks for the bubble's two outside recognisers in the face's list by pointer identity. It is
    // true only when both are there, so a false result means at least one is missing.
    bool outsideRecognisersAttached() const {
        const auto& attached = face->gestureRecognizers();
        auto has = [&](const auto& r) {
            return std::find(attached.begin(), attached.end(), r) != attached.end();
        };
        return has(tip->tapOutsideRecognizer()) && has(tip->swipeRecognizer());
    }
};

TEST_F(BubbleTipPresentation, ShowsAboveTheButtonAndStaysUntilDismissed) {
    show();
    EXPECT_TRUE(tip->isVisible());
    EXPECT_EQ(tip->superview(), face);
    EXPECT_EQ(tip->containerView(), face);
    // Time has not moved yet, so the entrance has started but not ended, and the appear handler
    // must still be waiting for that end.
    EXPECT_TRUE(tip->isAnimating());
    EXPECT_EQ(appearances, 0);
    EXPECT_EQ(tip->accessibilityLabel(), testing::kSecurityCodeHint);
    EXPECT_FALSE(outsideRecognisersAttached());  // only once it is in

    scope.advance(0.45);
    EXPECT_FALSE(tip->isAnimating());
    EXPECT_EQ(appearances, 1);
    EXPECT_TRUE(outsideRecognisersAttached());
    // The arrow points at the button's middle, just above it.
    const Point tipInFace = tip->convert(tip->arrowPosition(), face);
    EXPECT_NEAR(tipInFace.x, help->frame().midX(), 1e-9);

    // Thirty seconds is far beyond any animation here, so a timer started by mistake would show up
    // as a dismissal.
    scope.advance(30);
    EXPECT_TRUE(tip->isVisible());
    EXPECT_EQ(dismissals, 0);
}

TEST_F(BubbleTipPresentation, HidesItselfAfterItsDuration) {
    show(3);
    // The duration counts from the end of the entrance, so the timer is due at 0.4 + 3 = 3.4
    // seconds. This stops at 3.3, the next step reaches 3.5 with the exit running, and the one
    // after it 3.75 with the bubble gone.
    scope.advance(0.4 + 3 - 0.1);
    EXPECT_TRUE(tip->isVisible());
    EXPECT_FALSE(tip->isAnimating());
    scope.advance(0.2);  // the timer fired: the exit runs
    EXPECT_TRUE(tip->isAnimating());
    EXPECT_FALSE(outsideRecognisersAttached());
    scope.advance(0.25);
    EXPECT_FALSE(tip->isVisible());
    EXPECT_FALSE(tip->isAnimating());
    EXPECT_EQ(dismissals, 1);
    // A timer that repeated, or an exit that completed twice, would raise the count during this
    // wait.
    scope.advance(5);
    EXPECT_EQ(dismissals, 1);
}

// Records the argument of each hide call before passing it on. Because hide is virtual, calls the
// bubble makes on itself, such as the timer's, are caught as well.
class TimerWatchingBubbleTip : public BubbleTip {
  public:
    std::vector<bool> hides;
    void hide(bool forced) override {
        hides.push_back(forced);
        BubbleTip::hide(forced);
    }
};

TEST_F(BubbleTipPresentation, TheTimerAsksForAnUnforcedHide) {
    auto watched = ui::make<TimerWatchingBubbleTip>();
    // With no entrance the one-second timer starts straight away, so 1.1 seconds is enough for it
    // to fire.
    watched->setEntranceAnimation(BubbleTipEntranceAnimation::none);
    watched->show("Hola", BubbleTipDirection::up, 100, face, help->frame(), 1);
    scope.advance(1.1);
    // Comparing the whole list proves two things at once: hide was called exactly once, and it was
    // not forced.
    EXPECT_EQ(watched->hides, std::vector<bool>{false});
    scope.advance(0.3);
    EXPECT_FALSE(watched->isVisible());
}

// One way for the user to dismiss the bubble, with the handler counts it should leave behind. The
// action is a plain function pointer, so its lambda can't capture and gets the window and the
// bubble as arguments.
struct Dismissal {
    const char* name;
    void (*act)(ui::Window& window, BubbleTip& tip);
    // The three counts add up to 1 in each row, and the parameterised test relies on that sum in
    // its last check.
    int taps, tapsOutside, swipesOutside;
};

// googletest finds this overload through the type's namespace and prints the name in failure
// messages instead of the raw bytes of the struct.
void PrintTo(const Dismissal& d, std::ostream* out) {
    *out << d.name;
}

class BubbleTipDismissal : public BubbleTipPresentation, public ::testing::WithParamInterface<Dismissal> {};

TEST_P(BubbleTipDismissal, HidesOnceAndCallsItsHandlerOnce) {
    showAndSettle();
    GetParam().act(*window, *tip);
    // The gesture must only start the exit. A bubble removed at once would fail here, before the
    // final state is looked at.
    EXPECT_TRUE(tip->isAnimating());  // exiting
    scope.advance(0.3);
    EXPECT_FALSE(tip->isVisible());
    EXPECT_FALSE(outsideRecognisersAttached());
    EXPECT_EQ(dismissals, 1);
    EXPECT_EQ(taps, GetParam().taps);
    EXPECT_EQ(tapsOutside, GetParam().tapsOutside);
    EXPECT_EQ(swipesOutside, GetParam().swipesOutside);

    // Once hidden, the container's gestures are its own again.
    window->tap(kOutside);
    window->swipe(kOutside, ui::SwipeDirection::right);
    scope.advance(1);
    EXPECT_EQ(dismissals, 1);
    // The total is still the one call from the dismissing gesture. A recogniser left on the face
    // would have counted the extra tap or swipe and made it 2 or more.
    EXPECT_EQ(taps + tapsOutside + swipesOutside, 1);
}

const Dismissal kDismissals[] = {
    {"TapOnTheBubble",
     [](ui::Window&, BubbleTip& tip) {
         // The tap helper takes a shared pointer to a view while the action only has a reference,
         // so ownership is recovered from the bubble itself.
         EXPECT_TRUE(testing::tap(std::static_pointer_cast<ui::View>(tip.shared_from_this())));
     },
     1, 0, 0},
    {"TapOutside", [](ui::Window& window, BubbleTip&) { EXPECT_TRUE(testing::tap(window, kOutside)); }, 0, 1,
     0},
    {"SwipeOutside",
     [](ui::Window& window, BubbleTip&) { EXPECT_TRUE(window.swipe(kOutside, ui::SwipeDirection::right)); },
     0, 0, 1},
};

// googletest accepts only letters, digits and underscores in these names and requires them to be
// unique, which limits what a new row may be called.
INSTANTIATE_TEST_SUITE_P(EachGesture, BubbleTipDismissal, ::testing::ValuesIn(kDismissals),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(BubbleTipPresentation, GesturesThatDoNotDismissStillCallTheirHandlers) {
    // During the entrance the unforced hide is ignored.
    show();
    testing::tap(*window, kOutside);
    EXPECT_EQ(tapsOutside, 0);  // the outside recogniser is not attached yet
    // The bubble's own tap works from the start, unlike the outside gestures. Its handler runs
    // even though the hide that follows is ignored in mid-entrance.
    EXPECT_TRUE(testing::tap(tip));
    EXPECT_EQ(taps, 1);
    scope.advance(0.5);
    EXPECT_TRUE(tip->isVisible());

    // Dismissal switched off.
    tip->setShouldDismissOnTap(false);
    // The switches decide only whether a gesture hides the bubble. Recognisers stay attached and
    // handlers still run, so the counts below go to 2, 1 and 1 with no dismissal.
    tip->setShouldDismissOnTapOutside(false);
    tip->setShouldDismissOnSwipeOutside(false);
    testing::tap(tip);
    testing::tap(*window, kOutside);
    window->swipe(kOutside, ui::SwipeDirection::right);
    scope.advance(1);
    EXPECT_TRUE(tip->isVisible());
    EXPECT_EQ(taps, 2);
    EXPECT_EQ(tapsOutside, 1);
    EXPECT_EQ(swipesOutside, 1);
    EXPECT_EQ(dismissals, 0);

    // Only the chosen swipe direction counts.
    tip->setShouldDismissOnSwipeOutside(true);
    // The false result says that nothing recognised the swipe, so the handler is not reached even
    // with dismissal on again.
    EXPECT_FALSE(window->swipe(kOutside, ui::SwipeDirection::left));
    EXPECT_EQ(swipesOutside, 1);
}

TEST_F(BubbleTipPresentation, ShowingAgainStartsOverAndReplacesTheTimer) {
    // The first timer is due at 0.4 + 1 = 1.4 seconds. The second show at 0.7 moves the deadline
    // to 0.7 + 0.4 + 5 = 6.1, so the bubble is still up at 2.7 and gone at 6.7.
    show(1);
    scope.advance(0.7);
    show(5);
    EXPECT_TRUE(tip->isVisible());  // never taken out in between
    EXPECT_TRUE(tip->isAnimating());
    scope.advance(2);
    EXPECT_TRUE(tip->isVisible());  // the first timer is gone
    // The second count comes from the restarted entrance: each completed entrance reports an
    // appearance, even if the bubble never left the screen.
    EXPECT_EQ(appearances, 2);
    scope.advance(4);
    EXPECT_FALSE(tip->isVisible());
    EXPECT_EQ(dismissals, 1);

    // A show without duration cancels the timer of the one before.
    show(1);
    scope.advance(0.7);
    show();
    scope.advance(5);
    EXPECT_TRUE(tip->isVisible());
}

TEST_F(BubbleTipPresentation, AnUnforcedHideWaitsForNoAnimationAForcedOneHidesAtOnce) {
    show();
    // Ignored, not queued: the entrance keeps running and no hide follows when it ends.
    tip->hide();
    scope.advance(0.1);
    EXPECT_TRUE(tip->isVisible());
    EXPECT_TRUE(tip->isAnimating());

    // Forced during the entrance: the entrance's end must not bring the bubble back to life.
    tip->hide(true);
    scope.advance(1);
    EXPECT_FALSE(tip->isVisible());
    EXPECT_FALSE(tip->isAnimating());
    // The interrupted entrance never reports an appearance, yet the removal still reports a
    // dismissal, so the two handlers need not come in pairs.
    EXPECT_EQ(appearances, 0);
    EXPECT_EQ(dismissals, 1);
    EXPECT_FALSE(outsideRecognisersAttached());
    // The exit shrinks the bubble, so the removal has to restore the transform or the next show
    // would start from a scaled-down view.
    EXPECT_TRUE(tip->transform().isIdentity());
}

TEST_F(BubbleTipPresentation, ShowingDuringTheExitEndsShown) {
    showAndSettle();
    tip->hide();
    scope.advance(0.1);  // halfway out
    show();
    scope.advance(1);
    EXPECT_TRUE(tip->isVisible());
    EXPECT_FALSE(tip->isAnimating());
    // The cut-off exit must not report a dismissal, and its late completion must not remove the
    // bubble that was just shown again.
    EXPECT_EQ(dismissals, 0);
    EXPECT_EQ(appearances, 2);
    EXPECT_TRUE(outsideRecognisersAttached());
    EXPECT_EQ(tip->superview(), face);
}

TEST_F(BubbleTipPresentation, AShowRightAfterAHideKeepsItsBounce) {
    // With exit `none` the removal is at once, but the wind-down of the action animation it starts
    // ends half a second later: it must not end the next show's animations.
    tip->setExitAnimation(BubbleTipExitAnimation::none);
    showAndSettle();
    tip->hide();
    EXPECT_FALSE(tip->isVisible());
    show();
    // Drops everything recorded so far, so that only animations started after the second show are
    // counted.
    ui::Animation::clearRecorded();
    scope.advance(3);
    int bounces = 0;
    for (const auto& animation : ui::Animation::recorded())
        if (animation->view() == tip && animation->kind == ui::AnimationKind::spring &&
            animation->dampingRatio == 0.4)
            ++bounces;
    // One spring could be a single leg of the movement. Two or more show that the bounce kept
    // going after the earlier wind-down ended.
    EXPECT_GE(bounces, 2);
    EXPECT_EQ(appearances, 2);
}

TEST_F(BubbleTipPresentation, AHandlerThatHidesAgainIsNotUndone) {
    // The handler runs inside the bubble's own entrance completion, so whatever that completion
    // does afterwards must respect the exit begun here.
    tip->setAppearHandler([](BubbleTip& t) { t.hide(true); });
    show();
    // The entrance ends at about 0.4 and the exit starts there, so at 0.45 it is still under way
    // and ends near 0.6.
    scope.advance(0.45);
    // Exiting: no action animation cuts the exit short, and the bubble is not marked idle.
    EXPECT_TRUE(tip->isVisible());
    EXPECT_TRUE(tip->isAnimating());
    // The transform already reads as the exit's final scale while the animation is still running,
    // because the view holds the target value rather than the one on screen.
    EXPECT_TRUE(testing::transformNear(tip->transform(), ui::AffineTransform::makeScale(0.0001, 0.0001)));
    scope.advance(0.3);
    EXPECT_FALSE(tip->isVisible());
    EXPECT_FALSE(tip->isAnimating());
    EXPECT_EQ(dismissals, 1);
}

TEST_F(BubbleTipPresentation, AfterResignActiveAHideSkipsTheExit) {
    showAndSettle();
    // From here until the application becomes active again, hide removes the bubble and reports
    // the dismissal within the call, with no time passing.
    testing::postApplicationWillResignActive();
    tip->hide();
    EXPECT_FALSE(tip->isVisible());
    EXPECT_EQ(dismissals, 1);

    testing::postApplicationDidBecomeActive();
    showAndSettle();
    tip->hide();
    EXPECT_TRUE(tip->isVisible());  // the exit animation runs again
    scope.advance(0.3);
    EXPECT_FALSE(tip->isVisible());
}

TEST_F(BubbleTipPresentation, RegistersForApplicationStateOnceAndForgetsItWhenGone) {
    auto& center = foundation::NotificationCenter::defaultCenter();
    // The bubble already exists at this point, so the rise by two below comes from showing it, not
    // from constructing it.
    const auto before = center.observerCount();
    // Repeated shows and an update must not register again, or the count would grow with each
    // round.
    for (int i = 0; i < 4; ++i) showAndSettle();
    tip->update(std::string("Otra"));
    scope.advance(1);
    EXPECT_EQ(center.observerCount(), before + 2);

    // The bubble has to leave the face first, since a superview keeps its subviews alive. Only
    // then does the reset below drop the last reference and run the clean-up.
    tip->hide(true);
    scope.advance(1);
    tip.reset();
    EXPECT_EQ(center.observerCount(), before);
}

TEST_F(BubbleTipPresentation, CustomEntranceAndExitWaitForTheirHandlers) {
    // Each handler stores the completion it is given, so the test decides when the entrance or the
    // exit ends instead of the clock.
    BubbleTip::AnimationCompletion entranceDone, exitDone;
    tip->setEntranceAnimation(BubbleTipEntranceAnimation::custom);
    tip->setExitAnimation(BubbleTipExitAnimation::custom);

    // Without handlers the tooltip stays entering, then exiting.
    show();
    scope.advance(2);
    EXPECT_TRUE(tip->isVisible());
    EXPECT_TRUE(tip->isAnimating());
    EXPECT_EQ(appearances, 0);
    // Forcing moves the bubble from entering to exiting, but with no exit handler there is nothing
    // to complete the exit. The unforced hide that follows changes nothing.
    tip->hide(true);
    scope.advance(2);
    EXPECT_TRUE(tip->isVisible());
    EXPECT_TRUE(tip->isAnimating());
    tip->hide();
    EXPECT_TRUE(tip->isVisible());

    tip->setEntranceAnimationHandler(
        [&](BubbleTip::AnimationCompletion done) { entranceDone = std::move(done); });
    tip->setExitAnimationHandler([&](BubbleTip::AnimationCompletion done) { exitDone = std::move(done); });
    show();  // a show continues
    ASSERT_TRUE(entranceDone);
    // Completion takes effect inside the call, so the state and the appearance count can be
    // checked without advancing time.
    entranceDone();
    EXPECT_FALSE(tip->isAnimating());
    EXPECT_EQ(appearances, 1);
    tip->hide();
    ASSERT_TRUE(exitDone);
    EXPECT_TRUE(tip->isVisible());
    exitDone();
    EXPECT_FALSE(tip->isVisible());
    EXPECT_EQ(dismissals, 1);

    // A completion kept from an earlier cycle does nothing.
    show();
    // No hide has happened since the last dismissal, so this is still the completion of the
    // finished exit, while the show above has replaced the entrance one.
    auto stale = exitDone;
    entranceDone();
    stale();
    EXPECT_TRUE(tip->isVisible());
    EXPECT_EQ(dismissals, 1);
}

TEST_F(BubbleTipPresentation, CustomViewsAreShownSizedAndSwapped) {
    auto card = ui::View::create({0, 0, 60, 30});
    // This overload takes no width: the wrap width comes from the view's own frame, 60 here.
    tip->show(card, BubbleTipDirection::down, face, {100, 20, 20, 20});
    EXPECT_EQ(tip->wrapWidth(), 60);
    EXPECT_FALSE(tip->text());
    EXPECT_FALSE(tip->shownAttributedText());
    EXPECT_EQ(card->superview(), tip);
    EXPECT_EQ(card->frame(), tip->contentRect());
    EXPECT_EQ(tip->contentRect().size, ui::Size(60, 30));
    scope.advance(0.5);

    auto other = ui::View::create({0, 0, 40, 40});
    tip->update(other);
    // The old view leaves at once, while the new size is checked only after the wait below.
    EXPECT_FALSE(card->superview());
    EXPECT_EQ(other->superview(), tip);
    scope.advance(1);
    EXPECT_EQ(tip->contentRect().size, ui::Size(40, 40));

    // Showing text must clear the previous custom view, or both contents would sit in the bubble
    // together.
    tip->show("Hola", BubbleTipDirection::down, 100, face, {100, 20, 20, 20});
    EXPECT_FALSE(other->superview());
    EXPECT_FALSE(tip->shownCustomView());

    tip->show(other, BubbleTipDirection::down, face, {100, 20, 20, 20});
    scope.advance(0.5);
    tip->hide();
    scope.advance(0.5);
    EXPECT_FALSE(other->superview());  // the removal takes the custom view away
    EXPECT_FALSE(tip->shownCustomView());
}

TEST_F(BubbleTipPresentation, TextContentReachesTheLabel) {
    showAndSettle();
    auto shown = tip->label()->attributedText();
    ASSERT_TRUE(shown);
    // The bubble turns plain text into an attributed string for its label. The font comes from the
    // carousel styling, while white and centring are not set there and so are the bubble's own
    // defaults.
    EXPECT_EQ(shown->string(), testing::kSecurityCodeHint);
    const ui::TextAttributes attributes = shown->attributes(0);
    EXPECT_EQ(attributes.font, ui::Font::named("Avenir-Medium", 10));
    EXPECT_EQ(attributes.foregroundColor, ui::Color::whiteColor());
    EXPECT_EQ(attributes.paragraphStyle->alignment, ui::TextAlignment::center);

    tip->update(std::string("Otra ayuda"));
    // The accessibility text changes at once. The label is checked only after time has passed.
    EXPECT_EQ(tip->accessibilityLabel(), std::string("Otra ayuda"));
    scope.advance(1);
    EXPECT_EQ(tip->label()->attributedText()->string(), "Otra ayuda");

    // Only the colour is set, and it has to survive to the label: black must win over the white
    // used for plain text. The plain text property is empty while styled text is shown.
    ui::AttributedString styled("Con estilo", {std::nullopt, ui::Color::blackColor(), std::nullopt});
    tip->show(styled, BubbleTipDirection::up, 220, face, help->frame());
    EXPECT_FALSE(tip->text());
    EXPECT_EQ(tip->accessibilityLabel(), std::string("Con estilo"));
    EXPECT_EQ(tip->label()->attributedText()->attributes(0).foregroundColor, ui::Color::blackColor());
}

TEST_F(BubbleTipPresentation, UpdatingAHiddenTooltipStillLaysItOut) {
    // With both animations off, show and hide finish within their calls, so the bubble is already
    // out of the face when it is updated.
    tip->setEntranceAnimation(BubbleTipEntranceAnimation::none);
    tip->setExitAnimation(BubbleTipExitAnimation::none);
    tip->show("Hola", BubbleTipDirection::up, 220, face, help->frame());
    tip->hide();
    const double narrow = tip->frame().size.width;
    tip->update(std::string("Hola de nuevo"));
    scope.advance(1);
    EXPECT_FALSE(tip->isVisible());
    // The new text has 13 characters against 4, so the frame must grow even though the bubble is
    // hidden. Otherwise a later show could start from stale geometry.
    EXPECT_GT(tip->frame().size.width, narrow);
}

}  // namespace
}  // namespace tarvo
