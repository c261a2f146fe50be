/*
 * The tests drive controls by calling the touch methods or sendActions directly, or by tapping
 * through a window, and then compare a log or a counter with the expected calls. Touches become
 * control events, and events select the registered targets and closures whose mask matches. The
 * log is a vector in each test that recorders and closures hold by reference, so its order is the
 * order of dispatch. Several tests reuse one control from step to step, so later expectations
 * depend on earlier registrations and state.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tarvo/platform/ui/Button.h"
#include "tarvo/platform/ui/Control.h"
#include "tarvo/platform/ui/GestureRecognizer.h"
#include "tarvo/platform/ui/SegmentedControl.h"
#include "tests/support/ui/Interaction.h"
#include "tests/support/ui/UiTestScope.h"

namespace tarvo::ui {
namespace {

// Its methods cover three handler shapes a control can call: no argument, the sender as a shared
// pointer, and the sender as a reference to a base class. The log is held by reference and must
// outlive the recorder.
struct Recorder {
    explicit Recorder(std::vector<std::string>& log, std::string name) : log(log), name(std::move(name)) {}
    void tapped() { log.push_back(name); }
    void tappedBy(const std::shared_ptr<Control>& sender) {
        log.push_back(name + (sender ? " with sender" : ""));
    }
    void changed(View& sender) { log.push_back(name + " changed " + std::to_string(sender.tag())); }
    std::vector<std::string>& log;
    std::string name;
};

TEST(Control, TargetsRunInRegistrationOrderAndWeakly) {
    std::vector<std::string> log;
    auto control = Control::create({0, 0, 50, 50});
    auto a = std::make_shared<Recorder>(log, "a");
    auto b = std::make_shared<Recorder>(log, "b");
    auto c = std::make_shared<Recorder>(log, "c");
    control->addTarget(b, &Recorder::tapped, ControlEvent::touchUpInside);
    control->addTarget(a, &Recorder::tappedBy, ControlEvent::touchUpInside);
    control->addTarget(c, &Recorder::tapped, ControlEvent::touchUpInside | ControlEvent::valueChanged);
    control->addTarget(b, &Recorder::tapped, ControlEvent::touchUpInside);  // again: no second call
    control->addAction([&](Control&) { log.push_back("closure"); }, ControlEvent::touchUpInside);
    control->addTarget(a, &Recorder::tapped, ControlEvent::touchDown);

    // The press fires touchDown, which only a's last registration listens for, so "a" comes first.
    // The release then runs the touchUpInside handlers in the order they were added.
    control->touchesBegan({10, 10});
    control->touchesEnded({10, 10});
    EXPECT_EQ(log, (std::vector<std::string>{"a", "b", "a with sender", "c", "closure"}));

    // A target that is gone is skipped; the others keep their order.
    log.clear();
    // This drops the sole owner of b. The control does not keep its targets alive, so b's entry is
    // passed over from here on.
    b.reset();
    control->sendActions(ControlEvent::touchUpInside);
    EXPECT_EQ(log, (std::vector<std::string>{"a with sender", "c", "closure"}));
    // Target a has two registrations but is listed once, and the closure is not listed as a
    // target.
    EXPECT_EQ(control->allTargets(), (std::vector<const void*>{a.get(), c.get()}));

    log.clear();
    // Removing by address drops both of a's registrations, the touchDown one included. That is why
    // the next send, which carries both events, logs nothing for a.
    control->removeTarget(a.get());
    control->sendActions(ControlEvent::touchUpInside | ControlEvent::touchDown);
    EXPECT_EQ(log, (std::vector<std::string>{"c", "closure"}));

    // The sender by reference, typed as a base of the control.
    log.clear();
    control->setTag(7);
    // Added again after its removal, a now comes behind c, whose mask has held valueChanged from
    // the start. The closure listens for touchUpInside alone and stays silent.
    control->addTarget(a, &Recorder::changed, ControlEvent::valueChanged);
    control->sendActions(ControlEvent::valueChanged);
    EXPECT_EQ(log, (std::vector<std::string>{"c", "a changed 7"}));
}

TEST(Control, TouchesDriveHighlightAndInsideOutsideEvents) {
    std::vector<std::string> log;
    auto control = Control::create({0, 0, 50, 50});
    auto record = [&](const char* what) { return [&log, what](Control&) { log.push_back(what); }; };
    control->addAction(record("down"), ControlEvent::touchDown);
    control->addAction(record("exit"), ControlEvent::touchDragExit);
    control->addAction(record("outside"), ControlEvent::touchDragOutside);
    control->addAction(record("up inside"), ControlEvent::touchUpInside);
    control->addAction(record("up outside"), ControlEvent::touchUpOutside);

    control->touchesBegan({5, 5});
    EXPECT_TRUE(control->isHighlighted());
    EXPECT_TRUE(control->isTracking());
    // At x = 80 the touch is well outside the 50 point width. This one move reports both the exit
    // and the drag outside, in that order, and takes the highlight off while tracking goes on.
    control->touchesMoved({80, 5});
    EXPECT_FALSE(control->isHighlighted());
    control->touchesEnded({80, 5});
    EXPECT_FALSE(control->isTracking());
    EXPECT_EQ(log, (std::vector<std::string>{"down", "exit", "outside", "up outside"}));
}

TEST(Control, DisabledControlIgnoresTouches) {
    int taps = 0;
    auto control = Control::create({0, 0, 50, 50});
    control->addAction([&](Control&) { ++taps; }, ControlEvent::allTouchEvents);
    control->setEnabled(false);
    EXPECT_FALSE(control->tracksTouches());
    EXPECT_EQ(control->state(), ControlState::disabled);
    control->touchesBegan({5, 5});
    control->touchesEnded({5, 5});
    EXPECT_EQ(taps, 0);
    EXPECT_FALSE(control->isHighlighted());

    control->setEnabled(true);
    // Selection lasts beyond a touch while highlighting comes with it, so during the press the
    // state holds both bits.
    control->setSelected(true);
    control->touchesBegan({5, 5});
    EXPECT_EQ(control->state(), ControlState::selected | ControlState::highlighted);
    control->touchesEnded({5, 5});
    EXPECT_EQ(taps, 2);  // down and up inside
}

// Through the window's tap simulation: an enabled button takes the tap; a disabled one lets it reach
// the tap recogniser of its superview.
TEST(Control, TapsReachAnEnabledButtonOnly) {
    testing::UiTestScope scope;
    std::vector<std::string> log;
    auto card = View::create({0, 0, 200, 200});
    auto recognizer = TapGestureRecognizer::create();
    recognizer->addAction(nullptr, [&](GestureRecognizer&) { log.push_back("card"); });
    card->addGestureRecognizer(recognizer);
    auto button = Button::create({50, 50, 100, 40});
    button->addAction([&](Control&) { log.push_back("button"); }, ControlEvent::touchUpInside);
    card->addSubview(button);
    auto window = testing::showInWindow(card);

    // The log gets "button" alone from this tap, so a button that takes a tap keeps it from the
    // card's recogniser. Both taps return true because something handles each of them.
    EXPECT_TRUE(testing::tap(button));
    button->setEnabled(false);
    EXPECT_TRUE(testing::tap(button));
    EXPECT_EQ(log, (std::vector<std::string>{"button", "card"}));
}

TEST(SegmentedControl, TapsSelectAndReportOnlyChanges) {
    auto control = SegmentedControl::create({"A", "B"});
    // Index 9 is beyond the two existing segments, so "C" lands at index 2. With three segments in
    // 300 points each is 100 wide: x = 250 hits index 2 and x = 150 hits index 1.
    control->insertSegment(std::optional<std::string>("C"), 9);  // cut to the end
    control->setFrame({0, 0, 300, 28});
    int changes = 0;
    control->addAction([&](Control&) { ++changes; }, ControlEvent::valueChanged);
    EXPECT_EQ(control->selectedSegmentIndex(), SegmentedControl::noSegment);

    control->setSelectedSegmentIndex(0);  // code: no action
    auto tapAt = [&](double x) {
        control->touchesBegan({x, 10});
        control->touchesEnded({x, 10});
    };
    tapAt(250);
    tapAt(250);  // already selected
    control->setEnabled(false, 1);
    tapAt(150);  // a disabled segment
    EXPECT_EQ(control->selectedSegmentIndex(), 2);
    // Just the first tap at 250 counts, moving the selection from 0 to 2. Setting index 0 in code,
    // the repeated tap and the tap on the disabled segment report nothing.
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(control->titleForSegment(2), std::optional<std::string>("C"));

    // The selected index 2 no longer exists once the segments are gone, so the selection returns
    // to noSegment.
    control->removeAllSegments();
    EXPECT_EQ(control->selectedSegmentIndex(), SegmentedControl::noSegment);
}

}  // namespace
}  // namespace tarvo::ui
