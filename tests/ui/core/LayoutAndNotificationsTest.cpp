/*
 * Exercises the layout cycle, notifications, the keyboard, timers and the screen model. Small view
 * and observer classes record what happens to them in a counter or a shared vector, and the tests
 * compare that record with the expected order. Where time or idle work matters, a UiTestScope
 * pumps the loop and moves the clock by hand. Several tests replace process-wide state, such as
 * the log sink, the constraint solver and the machine identifier, and put it back before they end.
 */
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tarvo/platform/foundation/Log.h"
#include "tarvo/platform/foundation/NotificationCenter.h"
#include "tarvo/platform/foundation/Timer.h"
#include "tarvo/platform/ui/Application.h"
#include "tarvo/platform/ui/Device.h"
#include "tarvo/platform/ui/Screen.h"
#include "tarvo/platform/ui/View.h"
#include "tarvo/platform/ui/Window.h"
#include "tests/support/LayoutSettleCheck.h"
#include "tests/support/ui/Interaction.h"
#include "tests/support/ui/UiTestScope.h"

namespace tarvo::ui {
namespace {

using foundation::Notification;
using foundation::NotificationCenter;

// Counts its layouts and can be made restless: with `toggle` on, each layout resizes the first
// child, which dirties this view again.
class Counting : public View {
  public:
    using View::View;
    void layoutSubviews() override {
        ++layouts;
        if (toggle && !subviews().empty()) {
            auto child = subviews().front();
            // Flips the width between 10 and 20, so no round ends with the frame it began with;
            // any other width, such as 40, goes to 10 first.
            child->setFrame({0, 0, child->frame().size.width == 10 ? 20.0 : 10.0, 10});
        }
    }
    void updateConstraints() override { order->push_back(tag()); }
    int layouts = 0;
    bool toggle = false;
    // Has to be set before constraints are updated, because updateConstraints writes straight
    // through it.
    std::vector<int>* order = nullptr;
};

TEST(LayoutCycle, RunsAfterEachPumpAndSettlesWhenNothingChanges) {
    testing::UiTestScope scope;
    auto parent = make<Counting>(Rect{0, 0, 100, 100});
    auto child = make<Counting>(Rect{0, 0, 10, 10});
    parent->addSubview(child);
    auto window = testing::showInWindow(parent);
    // Showing the view has already run one layout for parent and child; the counts below build on
    // that.
    EXPECT_EQ(parent->layouts, 1);
    EXPECT_EQ(child->layouts, 1);
    scope.runUntilIdle();
    child->setFrame({0, 0, 10, 10});  // equal: dirties nothing
    child->setCenter({30, 30});       // a move: no layout either
    scope.runUntilIdle();
    EXPECT_EQ(parent->layouts, 1);
    EXPECT_EQ(child->layouts, 1);
    child->setBounds({0, 0, 40, 40});  // a resize lays out the view and its superview
    scope.runUntilIdle();
    EXPECT_EQ(parent->layouts, 2);
    EXPECT_EQ(child->layouts, 2);

    foundation::LogCapture capture;
    // The suite-wide check would otherwise fail this test for the very log line it wants to see.
    testing::UnsettledLayoutExpected unsettled;  // provoked on purpose here
    parent->toggle = true;
    parent->setNeedsLayout();
    parent->layoutIfNeeded();
    EXPECT_TRUE(capture.contains("Layout did not settle"));
}

// The suite-wide check: the line of a layout that never settled fails the test that logged it, even while
// the test discards the log.
TEST(LayoutCycle, AnUnsettledLayoutFailsTheTestThatRanIt) {
    // discardLog hands back the sink it replaces, which is put back at the end so that later tests
    // log as before.
    const auto previous = foundation::discardLog();
    // Writes the line directly rather than through a layout, and passes only if exactly one
    // non-fatal failure with the given text results.
    EXPECT_NONFATAL_FAILURE(foundation::log("Layout did not settle after", 100, "rounds"),
                            "a layout did not reach a fixed point");
    foundation::setLogSink(previous);
}

TEST(LayoutCycle, ConstraintsUpdateChildrenFirstThenTheSolverThenDisplay) {
    testing::UiTestScope scope;
    std::vector<int> order;
    auto parent = make<Counting>(Rect{0, 0, 100, 100});
    auto child = make<Counting>(Rect{0, 0, 10, 10});
    // Both views and the solver write to one vector, 2 for the child, 1 for the parent and 0 for
    // the solver, so their relative order shows.
    parent->order = child->order = &order;
    parent->setTag(1);
    child->setTag(2);
    parent->addSubview(child);
    std::vector<View*> solved;
    View::setConstraintSolver([&](View& root) {
        solved.push_back(&root);
        order.push_back(0);
    });
    std::vector<View*> displayed;
    View::setDisplayHandler([&](View& v) { displayed.push_back(&v); });
    parent->setNeedsUpdateConstraints();
    child->setNeedsUpdateConstraints();
    child->setNeedsDisplay();
    parent->layoutIfNeeded();
    // The hooks are process-wide and capture local vectors by reference, so they are cleared
    // before those go out of scope.
    View::setConstraintSolver(nullptr);
    View::setDisplayHandler(nullptr);
    EXPECT_EQ(order, (std::vector<int>{2, 1, 0}));
    ASSERT_FALSE(solved.empty());
    EXPECT_EQ(solved.front(), parent.get());
    EXPECT_EQ(displayed, std::vector<View*>{child.get()});
    EXPECT_EQ(child->displayCount(), 1);
    EXPECT_FALSE(child->needsDisplay());
}

class Observer : public std::enable_shared_from_this<Observer> {
  public:
    Observer(std::vector<std::string>& log, std::string name) : log_(log), name_(std::move(name)) {}
    void seen(const Notification& n) {
        // Null when the notification carries no such frame; the y part is then left out of the
        // entry.
        const Rect* frame = n.value<Rect>(kKeyboardFrameEndUserInfoKey);
        log_.push_back(name_ + " " + n.name + (frame ? " y=" + std::to_string(int(frame->origin.y)) : ""));
    }
    void plain() { log_.push_back(name_ + " plain"); }

  private:
    std::vector<std::string>& log_;
    std::string name_;
};

TEST(Notifications, DeliveredInRegistrationOrderToLiveObserversOnly) {
    auto& center = NotificationCenter::defaultCenter();
    std::vector<std::string> log;
    auto first = std::make_shared<Observer>(log, "first");
    auto second = std::make_shared<Observer>(log, "second");
    int sender = 0;
    // `second` is registered ahead of `first`, so the order in the log cannot come from the order
    // of creation.
    center.addObserver(second, &Observer::seen, "ping");
    center.addObserver(first, &Observer::seen, "ping");
    center.addObserver(first, &Observer::plain, "ping", &sender);  // only from `sender`
    const auto token = center.addObserver("ping", nullptr, [&](const Notification&) {
        log.push_back("block");
        center.removeObserver(second.get());  // removal during a post takes effect at once
    });
    center.post("ping");
    // `second` runs before the block removes it, so it is in this log and gone from the next;
    // `plain` is silent because no sender was given.
    EXPECT_EQ(log, (std::vector<std::string>{"second ping", "first ping", "block"}));

    log.clear();
    center.post("ping", &sender);
    EXPECT_EQ(log, (std::vector<std::string>{"first ping", "first plain", "block"}));

    log.clear();
    first.reset();  // observers are weak
    center.removeObserver(token);
    // `first` has expired, `second` was removed during the first post and the block by its token,
    // so nobody is left.
    center.post("ping", &sender);
    EXPECT_TRUE(log.empty());
}

TEST(Notifications, KeyboardFollowsTheFirstResponderAndAppStateIsPosted) {
    testing::UiTestScope scope;
    class Field : public View {
      public:
        using View::View;
        bool canBecomeFirstResponder() const override { return true; }
    };
    std::vector<std::string> log;
    auto observer = std::make_shared<Observer>(log, "kb");
    auto& center = NotificationCenter::defaultCenter();
    center.addObserver(observer, &Observer::seen, kKeyboardWillShowNotification);
    center.addObserver(observer, &Observer::seen, kKeyboardWillHideNotification);
    center.addObserver(observer, &Observer::seen, kApplicationWillResignActiveNotification);
    center.addObserver(observer, &Observer::seen, kApplicationDidBecomeActiveNotification);

    auto a = make<Field>(Rect{0, 0, 10, 10});
    auto b = make<Field>(Rect{0, 20, 10, 10});
    auto plain = View::create();
    auto window = testing::showInWindow(a, Size{375, 667});
    window->addSubview(b);
    window->addSubview(plain);
    EXPECT_FALSE(plain->becomeFirstResponder());
    EXPECT_TRUE(a->becomeFirstResponder());
    EXPECT_TRUE(b->becomeFirstResponder());  // moving between fields: no new will-show
    EXPECT_TRUE(b->isFirstResponder());
    b->removeFromSuperview();  // leaving the window resigns
    EXPECT_FALSE(window->firstResponder());
    testing::postApplicationWillResignActive();
    testing::postApplicationDidBecomeActive();
    // The keyboard's top is at 451 in a 667 high window, which leaves 216 for it; on hiding, its
    // top sits at the bottom edge, 667. Moving from `a` to `b` adds no entry.
    EXPECT_EQ(log, (std::vector<std::string>{"kb UIKeyboardWillShowNotification y=451",
                                             "kb UIKeyboardWillHideNotification y=667",
                                             "kb UIApplicationWillResignActiveNotification",
                                             "kb UIApplicationDidBecomeActiveNotification"}));
    EXPECT_EQ(Application::shared().applicationState(), ApplicationState::active);
}

TEST(Timers, FireOnTheClockRepeatAndStopWhenInvalidated) {
    testing::UiTestScope scope;
    int once = 0, repeated = 0;
    auto single = foundation::Timer::scheduledTimer(1.0, false, [&](foundation::Timer&) { ++once; });
    auto repeating = foundation::Timer::scheduledTimer(0.5, true, [&](foundation::Timer&) { ++repeated; });
    scope.advance(0.9);
    EXPECT_EQ(once, 0);
    // The clock now stands at 1.1: the single timer fired at 1.0, the repeating one at 0.5 and
    // 1.0.
    scope.advance(0.2);
    EXPECT_EQ(once, 1);
    EXPECT_FALSE(single->isValid());
    EXPECT_EQ(repeated, 2);
    repeating->invalidate();
    scope.advance(2);
    EXPECT_EQ(repeated, 2);
}

TEST(ScreenModel, BoundsAndScaleFollowTheDeviceModel) {
    testing::UiTestScope scope;
    struct Case {
        const char* id;
        Rect bounds;
        double scale;
    };
    const Case cases[] = {
        {"iPhone10,3", {0, 0, 375, 812}, 3}, {"iPhone8,4", {0, 0, 320, 568}, 2},
        {"iPhone9,2", {0, 0, 414, 736}, 3},  {"iPad4,1", {0, 0, 768, 1024}, 2},
        {"x86_64", {0, 0, 375, 667}, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        Device::current().setMachineIdentifier(c.id);
        EXPECT_EQ(Screen::main().bounds(), c.bounds);
        EXPECT_EQ(Screen::main().scale(), c.scale);
    }
    // Device::current() is shared, so the last row's identifier would otherwise stay in force for
    // later tests.
    Device::current().setMachineIdentifier(std::nullopt);
}

}  // namespace
}  // namespace tarvo::ui
