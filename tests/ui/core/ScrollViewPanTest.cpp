#include <gtest/gtest.h>

#include "tarvo/platform/ui/ScrollView.h"
#include "tarvo/platform/ui/Window.h"
#include "tests/support/ui/UiTestScope.h"

namespace tarvo::ui {
namespace {

// The scroll view's own pan recogniser follows simulated drags: the finger's movement since the drag
// began, in the asked view's space, kept after the drag until the next one begins.
TEST(ScrollViewPan, TranslationFollowsTheDragAndStaysUntilTheNextOne) {
    testing::UiTestScope scope;
    auto window = Window::create({0, 0, 375, 667});
    auto holder = View::create({20, 100, 335, 200});
    auto scroll = ScrollView::create({10, 10, 300, 180});
    holder->addSubview(scroll);
    window->addSubview(holder);
    scroll->setContentSize({900, 180});
    auto pan = scroll->panGestureRecognizer();
    EXPECT_EQ(pan, scroll->panGestureRecognizer());
    EXPECT_EQ(pan->translation(holder), Point(0, 0));

    scroll->setContentOffset({600, 0});
    scroll->beginDrag();
    scroll->dragTo({450, 0});  // content moves right: the finger moved right by 150
    EXPECT_EQ(pan->translation(holder), Point(150, 0));
    scroll->dragBy({-60, 0});
    EXPECT_EQ(pan->translation(holder), Point(-60, 0));
    EXPECT_EQ(pan->translation(nullptr), Point(-60, 0));
    scroll->endDrag();
    EXPECT_EQ(pan->translation(holder), Point(-60, 0));  // kept after the drag

    scroll->beginDrag();
    EXPECT_EQ(pan->translation(holder), Point(0, 0));
    scroll->endDrag();

    // A transformed superview: the translation is in the asked view's own space.
    holder->setTransform(AffineTransform::makeScale(2, 2));
    scroll->beginDrag();
    scroll->dragBy({40, 0});
    EXPECT_EQ(pan->translation(holder), Point(40, 0));
    EXPECT_EQ(pan->translation(nullptr), Point(80, 0));
    scroll->endDrag();
    // It takes no window touches: the scroll view keeps no recogniser of its own.
    EXPECT_TRUE(scroll->gestureRecognizers().empty());
}

}  // namespace
}  // namespace tarvo::ui
