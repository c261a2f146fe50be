/*
 * Checks which view a point in a window lands on, and which recogniser or control then receives
 * the touch. The fixture stacks two equally placed views in a 200 by 200 window, so hiding, fading
 * or raising one of them can change the answer of hitTest. The gesture tests send simulated taps,
 * swipes and pans through the testing helpers and read the outcome from a shared log, whose growth
 * or lack of it shows who took the touch.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tarvo/platform/ui/GestureRecognizer.h"
#include "tarvo/platform/ui/View.h"
#include "tarvo/platform/ui/Window.h"
#include "tests/support/ui/Interaction.h"
#include "tests/support/ui/UiTestScope.h"

namespace tarvo::ui {
namespace {

// Takes touches itself, like a control.
class TouchView : public View {
  public:
    using View::View;
    bool tracksTouches() const override { return true; }
    // The point arrives in the view's own space: a tap in the middle of a 20 wide view placed at x
    // 50 logs 10, not 60.
    void touchesBegan(Point p) override { log.push_back("began " + std::to_string(int(p.x))); }
    void touchesEnded(Point p) override { log.push_back("ended " + std::to_string(int(p.x))); }
    std::vector<std::string> log;
};

class Target : public std::enable_shared_from_this<Target> {
  public:
    // Keeps a reference to the log, so the vector has to outlive the target; the tests declare the
    // vector first, which destroys it last.
    explicit Target(std::vector<std::string>& log, std::string name) : log_(log), name_(std::move(name)) {}
    void fired(GestureRecognizer&) { log_.push_back(name_); }

  private:
    std::vector<std::string>& log_;
    std::string name_;
};

class HitTest : public ::testing::Test {
  protected:
    testing::UiTestScope scope;
    std::shared_ptr<Window> window = Window::create({0, 0, 200, 200});
    std::shared_ptr<View> back = View::create({0, 0, 100, 100});
    std::shared_ptr<View> front = View::create({0, 0, 100, 100});
    void SetUp() override {
        window->makeKeyAndVisible();
        window->addSubview(back);
        // Added last, so with equal z-positions it covers `back` completely.
        window->addSubview(front);
    }
};

TEST_F(HitTest, SkipsHiddenTransparentAndInertViewsAndHonoursZPosition) {
    EXPECT_EQ(window->hitTest({50, 50}), front);
    EXPECT_EQ(window->hitTest({150, 150}), window);

    struct Case {
        const char* name;
        std::function<void(View&)> change;
        bool frontTakesIt;
    };
    const std::vector<Case> cases = {
        {"hidden", [](View& v) { v.setHidden(true); }, false},
        {"alpha just under 0.01", [](View& v) { v.setAlpha(0.0099); }, false},
        {"alpha 0.01 still takes touches", [](View& v) { v.setAlpha(0.01); }, true},
        {"interaction off", [](View& v) { v.setUserInteractionEnabled(false); }, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each row starts from an unchanged view, so a hidden or faded state does not carry over
        // into the next one.
        auto fresh = View::create({0, 0, 100, 100});
        front->removeFromSuperview();
        front = fresh;
        window->addSubview(front);
        c.change(*front);
        EXPECT_EQ(window->hitTest({50, 50}), c.frontTakesIt ? front : back);
    }

    // A higher z-position wins over a later sibling; equal ones fall back to order.
    auto top = View::create({0, 0, 100, 100});
    window->addSubview(top);
    // `top` was added last and would win at equal z-positions; the 1 lifts `back` above both
    // siblings.
    back->layer().setZPosition(1);
    EXPECT_EQ(window->hitTest({50, 50}), back);
}

TEST_F(HitTest, PointsOutsideTheParentMissItsSubviews) {
    auto child = View::create({80, 80, 50, 50});  // pokes out of `front`
    front->addSubview(child);
    EXPECT_EQ(window->hitTest({90, 90}), child);
    // Inside the child, which reaches from 80 to 130, but outside `front`, which ends at 100, so
    // the child is not considered.
    EXPECT_EQ(window->hitTest({120, 120}), window);
}

TEST_F(HitTest, TapFiresTheDeepestRecogniserAndControlsTakeTouchesFirst) {
    std::vector<std::string> log;
    auto outer = std::make_shared<Target>(log, "outer");
    auto inner = std::make_shared<Target>(log, "inner");
    auto leaf = View::create({10, 10, 20, 20});
    front->addSubview(leaf);
    front->addGestureRecognizer(TapGestureRecognizer::create(outer, &Target::fired));

    EXPECT_TRUE(testing::tap(leaf));  // leaf has none: its ancestor's fires
    auto innerTap = TapGestureRecognizer::create(inner, &Target::fired);
    leaf->addGestureRecognizer(innerTap);
    EXPECT_TRUE(testing::tap(leaf));
    EXPECT_EQ(log, (std::vector<std::string>{"outer", "inner"}));
    EXPECT_EQ(innerTap->location(leaf), (Point{10, 10}));

    // A disabled recogniser is passed over and the tap goes on to the ancestor's, so the log reads
    // outer, inner, outer.
    innerTap->isEnabled = false;
    EXPECT_TRUE(testing::tap(leaf));
    EXPECT_EQ(log.back(), "outer");

    auto control = make<TouchView>(Rect{50, 50, 20, 20});
    front->addSubview(control);
    EXPECT_TRUE(testing::tap(control));
    EXPECT_EQ(control->log, (std::vector<std::string>{"began 10", "ended 10"}));
    EXPECT_EQ(log.size(), 3u);  // the ancestor's recogniser never saw it
    control->addGestureRecognizer(TapGestureRecognizer::create(outer, &Target::fired));
    EXPECT_TRUE(testing::tap(control));  // nor does the control's own one
    EXPECT_EQ(control->log.size(), 4u);
    EXPECT_EQ(log.size(), 3u);

    inner.reset();  // targets are weak
    innerTap->isEnabled = true;
    EXPECT_TRUE(testing::tap(leaf));
    // The tap still counts as taken, yet the log stays at three: the leaf's recogniser has no
    // target left, and the ancestor's does not fire in its place.
    EXPECT_EQ(log.size(), 3u);
    EXPECT_FALSE(testing::tap(*window, {150, 150}));
}

TEST_F(HitTest, SwipesMatchTheirDirectionAndPansReportTranslation) {
    std::vector<std::string> log;
    auto target = std::make_shared<Target>(log, "swipe");
    auto swipe = SwipeGestureRecognizer::create(target, &Target::fired);
    swipe->direction = SwipeDirection::left;
    front->addGestureRecognizer(swipe);
    EXPECT_FALSE(testing::swipe(front, SwipeDirection::right));
    EXPECT_TRUE(testing::swipe(front, SwipeDirection::left));
    EXPECT_EQ(log, std::vector<std::string>{"swipe"});

    auto pan = PanGestureRecognizer::create();
    std::vector<std::pair<GestureState, Point>> steps;
    pan->addAction(nullptr, [&](GestureRecognizer& r) {
        steps.emplace_back(r.state(), static_cast<PanGestureRecognizer&>(r).translation(front));
    });
    front->setTransform(AffineTransform::makeScale(2, 2));  // translation is in the view's own space
    front->addGestureRecognizer(pan);
    // Two moves between began and ended make four steps. The finger travels (40, -20) in the
    // window, which the doubled scale turns into (20, -10) in the view, half of it after the first
    // move.
    EXPECT_TRUE(testing::pan(front, {40, -20}, 2));
    ASSERT_EQ(steps.size(), 4u);
    EXPECT_EQ(steps.front().first, GestureState::began);
    EXPECT_EQ(steps.front().second, (Point{0, 0}));
    EXPECT_EQ(steps[1].second, (Point{10, -5}));
    EXPECT_EQ(steps.back().first, GestureState::ended);
    EXPECT_EQ(steps.back().second, (Point{20, -10}));
}

}  // namespace
}  // namespace tarvo::ui
