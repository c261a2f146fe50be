/*
 * Tests the view controller life cycle: appearance callbacks, containment, presentation,
 * navigation stacks, size transitions and storyboards. Most tests build Recorder controllers that
 * append their callbacks to the fixture's log, then compare the whole log, so both the order and
 * the absence of callbacks are checked. The log is usually cleared after setup to leave only the
 * step under test. Animated steps are split by advance(): what happens inside the call is checked
 * first, what waits for the end of the animation afterwards.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tarvo/platform/foundation/Log.h"
#include "tarvo/platform/ui/AlertController.h"
#include "tarvo/platform/ui/Application.h"
#include "tarvo/platform/ui/NavigationController.h"
#include "tarvo/platform/ui/Storyboard.h"
#include "tarvo/platform/ui/View.h"
#include "tarvo/platform/ui/ViewController.h"
#include "tarvo/platform/ui/Window.h"
#include "tests/support/ui/Interaction.h"
#include "tests/support/ui/UiTestScope.h"

namespace tarvo::ui {
namespace {

using Log = std::vector<std::string>;

// Writes "name: event" lines into a log it holds by reference, so the log has to outlive the
// controller. The appearance overrides only record; viewWillTransition also calls the base class.
class Recorder : public ViewController {
  public:
    Recorder(Log& log, std::string name, bool forwards = true)
        : log_(log), name_(std::move(name)), forwards_(forwards) {}

    void viewDidLoad() override { add("load"); }
    void viewWillAppear(bool) override {
        // Tells apart a view that is already in a window when the callback comes from one that is
        // added later.
        add(viewIfLoaded() && viewIfLoaded()->window() ? "will appear (in window)" : "will appear");
    }
    void viewDidAppear(bool) override { add("did appear"); }
    void viewWillDisappear(bool) override { add("will disappear"); }
    void viewDidDisappear(bool) override { add("did disappear"); }
    void viewDidLayoutSubviews() override {
        add("layout " + std::to_string(int(viewIfLoaded()->bounds().width())));
    }
    // False turns off automatic forwarding, so children of this controller get appearance
    // callbacks only from explicit begin and end calls.
    bool shouldAutomaticallyForwardAppearanceMethods() const override { return forwards_; }
    void viewWillTransition(Size size, TransitionCoordinator& coordinator) override {
        add("will transition to " + std::to_string(int(size.width)));
        ViewController::viewWillTransition(size, coordinator);
        std::weak_ptr<ViewController> weak = weak_from_this();
        // The completion runs after this method has returned, so it checks the weak pointer before
        // it uses this; a controller gone by then logs nothing.
        coordinator.animate(nullptr, [this, weak](TransitionCoordinator&) {
            if (weak.lock())
                add("transition done at " + std::to_string(int(viewIfLoaded()->bounds().width())));
        });
    }

  private:
    void add(const std::string& what) { log_.push_back(name_ + ": " + what); }
    Log& log_;
    std::string name_;
    bool forwards_;
};

class Controllers : public ::testing::Test {
  protected:
    testing::UiTestScope scope;
    Log log;
    std::shared_ptr<Recorder> recorder(std::string name, bool forwards = true) {
        return make<Recorder>(log, std::move(name), forwards);
    }
    // Adds `child` to `parent` the way a container does.
    static void contain(const std::shared_ptr<ViewController>& parent,
                        const std::shared_ptr<ViewController>& child) {
        // addChild() sends willMove itself, while didMove is left to the caller and comes last,
        // once the view is in place. Asking for the views loads them, which is why tests clear the
        // log after this.
        parent->addChild(child);
        parent->view()->addSubview(child->view());
        child->didMove(parent);
    }
};

TEST_F(Controllers, RootAppearsInPresentationOrderWithAutomaticForwarding) {
    auto root = recorder("root");
    auto child = recorder("child");
    contain(root, child);
    log.clear();
    auto window = testing::presentInWindow(root, Size{320, 480});
    // The child's view is laid out at its own width of 375, because nothing resizes it to the
    // 320-point window.
    EXPECT_EQ(log, (Log{"root: will appear", "child: will appear", "root: layout 320", "child: layout 375",
                        "root: did appear", "child: did appear"}));
    EXPECT_EQ(Application::shared().keyWindow(), window);
    EXPECT_EQ(root->view()->frame(), (Rect{0, 0, 320, 480}));
}

TEST_F(Controllers, ManualForwardingIsLiteral) {
    auto root = recorder("root", false);
    auto child = recorder("child");
    contain(root, child);
    log.clear();
    auto window = testing::presentInWindow(root);
    // rfind with position 0 can match only at the start of the line, so this is a prefix test.
    for (const auto& line : log) EXPECT_EQ(line.rfind("child: will", 0), std::string::npos) << line;

    log.clear();
    // The calls are deliberately unpaired. Each begin gives one will callback and each end one did
    // callback, with no counting; an end takes its direction from the latest begin, so the last
    // two both report a disappearance.
    child->beginAppearanceTransition(true, false);
    child->beginAppearanceTransition(true, false);
    child->endAppearanceTransition();
    child->beginAppearanceTransition(false, true);
    child->endAppearanceTransition();
    child->endAppearanceTransition();
    EXPECT_EQ(log,
              (Log{"child: will appear (in window)", "child: will appear (in window)", "child: did appear",
                   "child: will disappear", "child: did disappear", "child: did disappear"}));
}

TEST_F(Controllers, ContainmentSendsTheMoveCallbacksAndOwnsChildren) {
    class Mover : public ViewController {
      public:
        explicit Mover(Log& log) : log_(log) {}
        void willMove(const std::shared_ptr<ViewController>& p) override {
            log_.push_back(p ? "will move in" : "will move out");
        }
        void didMove(const std::shared_ptr<ViewController>& p) override {
            log_.push_back(p ? "did move in" : "did move out");
        }

      private:
        Log& log_;
    };
    auto parent = ViewController::create();
    std::weak_ptr<ViewController> weakChild;
    {
        auto child = make<Mover>(log);
        weakChild = child;
        parent->addChild(child);  // sends will-move itself
        child->didMove(parent);
        child->willMove(nullptr);
        child->removeFromParent();  // sends did-move itself
        // No didMove follows this time, so the log ends with "will move in". The child stays
        // attached for the ownership check after its local pointer is gone.
        parent->addChild(child);
    }
    EXPECT_EQ(log, (Log{"will move in", "did move in", "will move out", "did move out", "will move in"}));
    ASSERT_FALSE(weakChild.expired());  // the parent owns it
    EXPECT_EQ(weakChild.lock()->parent(), parent);
    parent.reset();
    EXPECT_TRUE(weakChild.expired());
}

TEST_F(Controllers, PresentAndDismissFinishAfterTheAnimation) {
    auto root = recorder("root");
    auto window = testing::presentInWindow(root);
    auto modal = recorder("modal");
    // In this style the presenter reports that it disappears; under the alert in a later test it
    // does not.
    modal->modalPresentationStyle = ModalPresentationStyle::fullScreen;
    log.clear();
    root->present(modal, true, [&] { log.push_back("presented"); });
    EXPECT_EQ(log, (Log{"modal: load", "root: will disappear", "modal: will appear", "modal: layout 375"}));
    EXPECT_EQ(root->presentedViewController(), modal);
    EXPECT_EQ(modal->presentingViewController(), root);
    scope.advance(0.25);
    // After 0.25 seconds nothing new has been logged; at 0.35 in total the did callbacks arrive,
    // and the completion runs after them.
    EXPECT_EQ(log.size(), 4u);
    scope.advance(0.1);
    EXPECT_EQ(log, (Log{"modal: load", "root: will disappear", "modal: will appear", "modal: layout 375",
                        "root: did disappear", "modal: did appear", "presented"}));

    // A second presentation on the same presenter is refused.
    foundation::LogCapture capture;
    // The refusal shows up as a log message, and modal stays the presented controller, as the
    // dismissal below relies on.
    root->present(recorder("other"), false);
    EXPECT_TRUE(capture.contains("already presenting"));

    log.clear();
    modal->dismiss(true, [&] { log.push_back("dismissed"); });  // asked of the presented one
    // Root's view is back in the window before its will callback, unlike modal's when it was
    // presented.
    EXPECT_EQ(log, (Log{"modal: will disappear", "root: will appear (in window)"}));
    scope.advance(0.35);
    EXPECT_EQ(log, (Log{"modal: will disappear", "root: will appear (in window)", "modal: did disappear",
                        "root: did appear", "dismissed"}));
    EXPECT_FALSE(root->presentedViewController());
    EXPECT_FALSE(modal->viewIfLoaded()->window());
}

TEST_F(Controllers, ChildrenPresentFromTheirContainerAndAlertsRunHandlersAfterDismissal) {
    auto root = recorder("root");
    auto child = recorder("child");
    contain(root, child);
    auto window = testing::presentInWindow(root);
    log.clear();

    auto alert = AlertController::create("Error", "No se pudo", AlertControllerStyle::alert);
    alert->addAction(AlertAction::create("OK", AlertActionStyle::defaultStyle, [&](AlertAction& action) {
        // One subview left in the window means that only root's view remains, so the alert's view
        // was already removed when the handler ran.
        log.push_back("handler " + *action.title +
                      (window->subviews().size() == 1 ? " after dismissal" : ""));
    }));
    child->present(alert, true);
    scope.advance(0.3);
    // The child asked for the presentation, but root, its container, becomes the presenter. The
    // child still reports the alert as its presented controller.
    EXPECT_EQ(root->presentedViewController(), alert);
    EXPECT_EQ(child->presentedViewController(), alert);
    EXPECT_EQ(alert->presentingViewController(), root);
    EXPECT_EQ(testing::presentedAlert(), alert);
    // No action has this title, so nothing is triggered and the alert stays up for the next call.
    EXPECT_FALSE(testing::triggerAlertAction("Cancelar"));
    EXPECT_TRUE(testing::triggerAlertAction("OK"));
    EXPECT_EQ(log, Log{"handler OK after dismissal"});  // the presenter never disappeared
    EXPECT_FALSE(testing::presentedAlert());
}

TEST_F(Controllers, NavigationPushPopAndPopToRoot) {
    auto a = recorder("a");
    auto b = recorder("b");
    auto c = recorder("c");
    auto nav = NavigationController::create(a);
    auto window = testing::presentInWindow(nav);
    EXPECT_EQ(a->navigationController(), nav);
    log.clear();

    nav->pushViewController(b, true);
    EXPECT_EQ(log, (Log{"b: load", "a: will disappear", "b: will appear", "b: layout 375"}));
    scope.advance(0.35);
    EXPECT_EQ(log.back(), "b: did appear");
    // Once the push has finished, the covered controller's view is out of the window, though the
    // controller stays on the stack.
    EXPECT_FALSE(a->viewIfLoaded()->window());
    nav->pushViewController(c, false);
    scope.runUntilIdle();
    EXPECT_EQ(nav->viewControllers(), (std::vector<std::shared_ptr<ViewController>>{a, b, c}));
    EXPECT_EQ(nav->navigationBar().topItem(), c->navigationItemPtr());

    log.clear();
    auto popped = nav->popToRootViewController(false);
    // The popped controllers come back in stack order, the lowest first.
    EXPECT_EQ(popped, (std::vector<std::shared_ptr<ViewController>>{b, c}));
    scope.runUntilIdle();
    EXPECT_EQ(log.front(), "c: will disappear");
    EXPECT_EQ(log.back(), "a: did appear");
    // b was already covered by c, so it must not report a second disappearance.
    EXPECT_EQ(std::count(log.begin(), log.end(), "b: will disappear"),
              0);  // only the top one leaves the screen
    EXPECT_EQ(nav->children(), (std::vector<std::shared_ptr<ViewController>>{a}));
    EXPECT_FALSE(c->navigationController());
    EXPECT_TRUE(a->viewIfLoaded()->window());
    EXPECT_FALSE(c->viewIfLoaded()->window());
    EXPECT_FALSE(nav->popViewController(true));  // nothing under the root
}

TEST_F(Controllers, SizeTransitionsRunTheCoordinatorCompletionsAfterTheResize) {
    auto root = recorder("root");
    auto window = testing::presentInWindow(root, Size{320, 480});
    log.clear();
    window->transitionToSize({480, 320}, 0.3);
    // The new size is announced and laid out within the call; only the coordinator's completion
    // waits for the 0.3 seconds to pass.
    EXPECT_EQ(log, (Log{"root: will transition to 480", "root: layout 480"}));
    scope.advance(0.35);
    EXPECT_EQ(log.back(), "root: transition done at 480");
}

TEST_F(Controllers, StoryboardScenesKnowTheirStoryboard) {
    auto board = Storyboard::named("CoreTest");
    board->registerScene("First", [](Storyboard&) { return ViewController::create(); });
    auto first = board->instantiateViewController("First");
    EXPECT_EQ(first->storyboard(), board);
    // Asking for the same name again gives the same object, so scenes registered earlier remain
    // available.
    EXPECT_EQ(Storyboard::named("CoreTest"), board);
    // EXPECT_DEATH runs the statement in a child process and matches its error output against a
    // regular expression, so the parentheses are escaped.
    EXPECT_DEATH(
        board->instantiateViewController("Missing"),
        "Fatal error: Storyboard \\(CoreTest\\) doesn't contain a view controller with identifier 'Missing'");
}

}  // namespace
}  // namespace tarvo::ui
