/*
 * Tests two things: how a navigation bar shows and places a custom title view, and when a size
 * change marks a view for redrawing. The title view tests put a controller into a
 * NavigationController in a window, set the view through that controller's navigation item, and
 * then look at the superview or frame the bar gave it. They share a fixture that fixes text
 * measurement, so label sizes do not depend on a real font. The redraw test opens its own scope
 * and compares needsDisplay() before and after a frame or bounds change.
 */
#include <gtest/gtest.h>

#include "tarvo/platform/ui/Label.h"
#include "tarvo/platform/ui/NavigationController.h"
#include "tarvo/platform/ui/NavigationItem.h"
#include "tarvo/platform/ui/SegmentedControl.h"
#include "tarvo/platform/ui/TextMeasurer.h"
#include "tarvo/platform/ui/View.h"
#include "tests/support/ui/Interaction.h"
#include "tests/support/ui/UiTestScope.h"

namespace tarvo::ui {
namespace {

// True only if the bar is the view's direct superview; a view nested in another subview of the bar
// would not count.
bool shows(NavigationBar& bar, const std::shared_ptr<View>& view) {
    return view->superview().get() == &bar;
}

class NavigationTitleView : public ::testing::Test {
  protected:
    testing::UiTestScope scope;
    // Each character advances half the point size, so "Checkout" at 18 points measures 8 * 9 = 72
    // points wide.
    ScopedTextMeasurer measurer{std::make_shared<FixedAdvanceTextMeasurer>(0.5)};
};

TEST_F(NavigationTitleView, ATitleViewSetOnTheTopItemShowsAtOnceAndReplacesTheOldOne) {
    auto root = make<ViewController>();
    auto nav = NavigationController::create(root);
    auto window = testing::presentInWindow(nav, Size{320, 480});
    auto& bar = nav->navigationBar();

    auto first = View::create({0, 0, 120, 30});
    root->navigationItem().setTitleView(first);
    EXPECT_TRUE(shows(bar, first));

    auto second = View::create({0, 0, 100, 20});
    root->navigationItem().setTitleView(second);
    EXPECT_TRUE(shows(bar, second));
    EXPECT_FALSE(first->superview());

    root->navigationItem().setTitleView(nullptr);
    EXPECT_FALSE(second->superview());
}

TEST_F(NavigationTitleView, ATitleViewOfAnItemBelowTheTopWaitsUntilItsItemIsOnTop) {
    auto root = make<ViewController>();
    auto top = make<ViewController>();
    auto nav = NavigationController::create(root);
    auto window = testing::presentInWindow(nav, Size{320, 480});
    nav->pushViewController(top, false);
    // Lets the unanimated push finish, so root's item is below the top before its title view is
    // set.
    scope.runUntilIdle();
    auto& bar = nav->navigationBar();

    auto title = View::create({0, 0, 80, 20});
    root->navigationItem().setTitleView(title);
    EXPECT_FALSE(title->superview());
    nav->popViewController(false);
    scope.runUntilIdle();
    EXPECT_TRUE(shows(bar, title));
}

TEST_F(NavigationTitleView, TheBarPlacesATitleViewWithoutASizeAndKeepsAnOwnersFrame) {
    auto root = make<ViewController>();
    auto nav = NavigationController::create(root);
    auto window = testing::presentInWindow(nav, Size{320, 480});
    auto& bar = nav->navigationBar();

    // 8 characters of 9 points in the 18-point font; centred in the 320-point bar.
    auto label = Label::create();
    label->setFont(Font::systemFont(18));
    label->setText("Checkout");
    root->navigationItem().setTitleView(label);
    bar.layoutIfNeeded();
    const Size fitted = label->sizeThatFits({});
    // With a width of 72 the label starts at x = 160 - 36 = 124; vertically it is centred in a bar
    // 44 points high.
    EXPECT_EQ(label->frame(),
              (Rect{160 - fitted.width / 2, (44 - fitted.height) / 2, fitted.width, fitted.height}));
    // The bar keeps placing the view it sized, also after it grows.
    window->setFrame({0, 0, 400, 480});
    window->layoutIfNeeded();
    EXPECT_DOUBLE_EQ(label->frame().midX(), 200);

    // A control with no width yet (a segmented control before its segments) is sized and centred too.
    auto segments = SegmentedControl::create();
    root->navigationItem().setTitleView(segments);
    // The segments are added after the control became the title view, so its size has to be worked
    // out at layout and not when it is assigned.
    segments->insertSegment(std::optional<std::string>("Uno"), 0);
    segments->insertSegment(std::optional<std::string>("Dos"), 1);
    bar.layoutIfNeeded();
    EXPECT_EQ(segments->frame().size, segments->intrinsicContentSize());
    EXPECT_DOUBLE_EQ(segments->frame().midX(), 200);

    // A view that came with a frame keeps it, whatever the bar's size.
    auto owned = View::create({0, 0, 400, 44});
    root->navigationItem().setTitleView(owned);
    bar.layoutIfNeeded();
    // At 400 points it is wider than the 44-point-high views above; x stays 0 because the bar
    // leaves the frame as it came.
    EXPECT_EQ(owned->frame(), (Rect{0, 0, 400, 44}));
}

TEST(ContentModeRedraw, AViewThatRedrawsIsMarkedForDisplayWhenItsSizeChangesOnly) {
    testing::UiTestScope scope;
    struct Case {
        const char* name;
        ContentMode mode;
        Rect newFrame;
        bool marked;
    };
    const Case cases[] = {
        {"redraw, wider", ContentMode::redraw, {0, 0, 60, 20}, true},
        {"redraw, taller", ContentMode::redraw, {0, 0, 50, 30}, true},
        {"redraw, moved only", ContentMode::redraw, {10, 5, 50, 20}, false},
        {"scale to fill, wider", ContentMode::scaleToFill, {0, 0, 60, 20}, false},
    };
    for (const auto& c : cases) {
        auto view = View::create({0, 0, 50, 20});
        view->setContentMode(c.mode);
        auto window = testing::showInWindow(view, Size{200, 200});
        window->layoutIfNeeded();  // the display pass clears the marks
        // Has to hold first: a mark left over from setup would make the check after the frame
        // change pass for any mode.
        ASSERT_FALSE(view->needsDisplay()) << c.name;
        view->setFrame(c.newFrame);
        EXPECT_EQ(view->needsDisplay(), c.marked) << c.name;
    }
    // Bounds set directly count the same.
    auto view = View::create({0, 0, 50, 20});
    view->setContentMode(ContentMode::redraw);
    auto window = testing::showInWindow(view, Size{200, 200});
    window->layoutIfNeeded();
    // Only the width grows, 50 to 70, and the mark must be set without a call to setFrame().
    view->setBounds({0, 0, 70, 20});
    EXPECT_TRUE(view->needsDisplay());
}

}  // namespace
}  // namespace tarvo::ui
