/*
 * Tests window rotation, the keyboard frame and status bar state, the responder chain, implicit
 * layer animations and the preferred fonts. The tests that depend on time or windows open a
 * UiTestScope first and step its clock with advance(), so callbacks due at the end of an animation
 * arrive at a known point. Rotation is started on the window; it reaches the controller inside the
 * navigation controller as a will and a did callback, and the Application object reports the new
 * orientation.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tarvo/platform/ui/Animation.h"
#include "tarvo/platform/ui/Application.h"
#include "tarvo/platform/ui/Font.h"
#include "tarvo/platform/ui/Layer.h"
#include "tarvo/platform/ui/NavigationController.h"
#include "tarvo/platform/ui/Responder.h"
#include "tarvo/platform/ui/View.h"
#include "tarvo/platform/ui/ViewController.h"
#include "tarvo/platform/ui/Window.h"
#include "tests/support/ui/Interaction.h"
#include "tests/support/ui/UiTestScope.h"

namespace tarvo::ui {
namespace {

// Records the rotation callbacks with the window size seen at each.
class RotatingController : public ViewController {
  public:
    // The event is stored before the base class runs, so the size is the one at the moment of the
    // call. std::to_string prints a double with six decimals, hence "0.400000" in the expected
    // text.
    void willRotateToInterfaceOrientation(InterfaceOrientation orientation, double duration) override {
        events.push_back("will " + std::to_string(int(orientation)) + " " + std::to_string(duration) + " " +
                         size());
        ViewController::willRotateToInterfaceOrientation(orientation, duration);
    }
    // The argument is the orientation being left, not the new one.
    void didRotateFromInterfaceOrientation(InterfaceOrientation from) override {
        events.push_back("did " + std::to_string(int(from)) + " " + size());
        ViewController::didRotateFromInterfaceOrientation(from);
    }
    std::string size() {
        // The window is looked up on each call, so a controller outside any window records "none"
        // instead of failing.
        auto w = view()->window();
        return w ? std::to_string(int(w->bounds().width())) + "x" + std::to_string(int(w->bounds().height()))
                 : "none";
    }
    std::vector<std::string> events;
};

TEST(RotationTest, RotationWrapsTheSizeChangeAndMovesTheStatusBarOrientation) {
    testing::UiTestScope scope;
    auto child = make<RotatingController>();
    auto navigation = NavigationController::create(child);
    auto window = testing::presentInWindow(navigation, Size{320, 480});
    auto& app = Application::shared();

    window->rotateToInterfaceOrientation(InterfaceOrientation::landscapeRight, 0.4);
    EXPECT_EQ(app.statusBarOrientation(), InterfaceOrientation::landscapeRight);
    EXPECT_EQ(app.deviceOrientation(), InterfaceOrientation::landscapeRight);
    // Only the will callback has come by now, though the Application already reports the new
    // orientation; the did callback waits for the clock to pass 0.4 seconds.
    ASSERT_EQ(child->events.size(), 1u);
    EXPECT_EQ(child->events[0], "will 3 0.400000 320x480");
    scope.advance(0.5);
    ASSERT_EQ(child->events.size(), 2u);
    EXPECT_EQ(child->events[1], "did 1 480x320");

    // Landscape to landscape keeps the size.
    window->rotateToInterfaceOrientation(InterfaceOrientation::landscapeLeft, 0.4);
    scope.advance(0.5);
    // The 3 is landscapeRight, the orientation just left, as printed by the first will event.
    EXPECT_EQ(child->events.back(), "did 3 480x320");

    EXPECT_TRUE(child->shouldAutorotate());
    EXPECT_EQ(child->supportedInterfaceOrientations(), 26u);
}

TEST(RotationTest, TheKeyboardRisesFromTheBottomOfTheKeyWindowAsItStandsNow) {
    testing::UiTestScope scope;
    // Without a key window, the screen's bottom.
    EXPECT_EQ(Application::keyboardFrame(), (Rect{0, 667 - 216, 375, 216}));
    auto window = testing::presentInWindow(ViewController::create(), Size{375, 667});
    EXPECT_EQ(Application::keyboardFrame(), (Rect{0, 667 - 216, 375, 216}));
    window->rotateToInterfaceOrientation(InterfaceOrientation::landscapeLeft, 0.3);
    scope.advance(0.4);
    // The window is now 667 wide and 375 high, so the keyboard spans 667 points and starts at y =
    // 375 - 216 = 159.
    EXPECT_EQ(Application::keyboardFrame(), (Rect{0, 375 - 216, 667, 216}));
    window->rotateToInterfaceOrientation(InterfaceOrientation::portrait, 0.3);
    scope.advance(0.4);
    EXPECT_EQ(Application::keyboardFrame(), (Rect{0, 667 - 216, 375, 216}));
}

TEST(RotationTest, StatusBarChangesRememberHowTheyWereMade) {
    testing::UiTestScope scope;
    auto& app = Application::shared();
    app.setStatusBarHidden(true, StatusBarAnimation::fade);
    EXPECT_TRUE(app.isStatusBarHidden());
    EXPECT_EQ(app.lastStatusBarAnimation(), StatusBarAnimation::fade);
    app.setStatusBarStyle(StatusBarStyle::lightContent, true);
    EXPECT_EQ(app.statusBarStyle(), StatusBarStyle::lightContent);
    EXPECT_TRUE(app.lastStatusBarStyleAnimated());
    // Without the second argument the change counts as not animated, and that replaces the true
    // left by the call before.
    app.setStatusBarStyle(StatusBarStyle::defaultStyle);
    EXPECT_FALSE(app.lastStatusBarStyleAnimated());
}

TEST(ResponderTest, TheChainRunsThroughViewsControllersParentsAndPresenters) {
    testing::UiTestScope scope;
    auto top = ViewController::create();
    auto navigation = NavigationController::create(top);
    auto window = testing::presentInWindow(navigation);
    auto leaf = View::create();
    top->view()->addSubview(leaf);

    std::vector<Responder> chain;
    std::optional<Responder> r = Responder{leaf};
    // Ends when nextResponder() returns an empty optional, so the chain must be finite and free of
    // cycles for the test to finish.
    while (r) {
        chain.push_back(*r);
        r = nextResponder(*r);
    }
    // Guards the indexes 1 to 4 below. std::get also checks the kind of each link, since it throws
    // if the responder holds the other type.
    ASSERT_GE(chain.size(), 5u);
    EXPECT_EQ(std::get<std::shared_ptr<View>>(chain[1]), top->view());
    EXPECT_EQ(std::get<std::shared_ptr<ViewController>>(chain[2]), top);
    // The top controller's view lies in the navigation controller's view.
    EXPECT_EQ(std::get<std::shared_ptr<View>>(chain[3]), navigation->view());
    EXPECT_EQ(std::get<std::shared_ptr<ViewController>>(chain[4]), navigation);
    EXPECT_EQ(std::get<std::shared_ptr<View>>(chain.back()), window);

    // A controller whose view is in no window hands on to its parent, then to its presenter.
    auto presented = ViewController::create();
    auto inner = ViewController::create();
    presented->addChild(inner);
    top->present(presented, false);
    scope.runUntilIdle();
    // addChild() does not place inner's view inside presented's view, so the next responder has to
    // come from the parent link.
    inner->view();
    auto next = nextResponder(Responder{std::static_pointer_cast<ViewController>(inner)});
    ASSERT_TRUE(next);
    EXPECT_EQ(std::get<std::shared_ptr<ViewController>>(*next), presented);
    // With its view taken out of the hierarchy, presented can no longer hand on to a superview;
    // the next link must still be a controller.
    presented->view()->removeFromSuperview();
    next = nextResponder(Responder{std::static_pointer_cast<ViewController>(presented)});
    ASSERT_TRUE(next);
    EXPECT_NE(std::get<std::shared_ptr<ViewController>>(*next), nullptr);
}

TEST(TransactionTest, ImplicitActionsFollowTheTransactionDurationUnlessDisabled) {
    testing::UiTestScope scope;
    auto free = View::create({0, 0, 10, 10});
    // Only this layer opts in to implicit actions. The other view's layer keeps its default and
    // gets the same change in the same transaction, as the control.
    free->layer().setHasImplicitActions(true);
    auto own = View::create({0, 0, 10, 10});

    EXPECT_EQ(Transaction::animationDuration(), Transaction::defaultAnimationDuration);
    Transaction::begin();
    Transaction::setAnimationDuration(0.7);
    EXPECT_EQ(Transaction::animationDuration(), 0.7);
    free->layer().setTransform(AffineTransform::makeRotation(1));
    own->layer().setTransform(AffineTransform::makeRotation(1));
    Transaction::commit();
    // Implicit animations are stored under the name of the changed property.
    auto animation = free->layer().animation("transform");
    ASSERT_NE(animation, nullptr);
    EXPECT_EQ(animation->duration, 0.7);
    EXPECT_EQ(own->layer().animation("transform"), nullptr);
    // 0.8 seconds is past the 0.7 set above, and a finished animation is taken off the layer.
    scope.advance(0.8);
    EXPECT_EQ(free->layer().animation("transform"), nullptr);

    Transaction::begin();
    Transaction::setDisableActions(true);
    EXPECT_TRUE(Transaction::disableActions());
    free->layer().setTransform(AffineTransform::identity());
    Transaction::commit();
    EXPECT_EQ(free->layer().animation("transform"), nullptr);
    // The setting belongs to the transaction and is gone after the commit.
    EXPECT_FALSE(Transaction::disableActions());

    // Outside a transaction nothing is animated implicitly.
    free->layer().setTransform(AffineTransform::makeRotation(2));
    EXPECT_EQ(free->layer().animation("transform"), nullptr);
}

TEST(FontTest, PreferredBodyFontIsTheSystemFontAtTheDefaultBodySize) {
    EXPECT_EQ(Font::preferredFontForTextStyle("UICTFontTextStyleBody"), Font::systemFont(17));
    EXPECT_EQ(Font::preferredFontForTextStyle("UICTFontTextStyleFootnote").pointSize(), 13);
}

}  // namespace
}  // namespace tarvo::ui
