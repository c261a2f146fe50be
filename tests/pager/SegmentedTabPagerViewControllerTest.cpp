/*
 * Drives a pager whose tabs are a segmented control and checks when the control and the pages
 * agree. A swipe moves the pages and the selection follows. A tap works the other way round: the
 * selection changes first, and updates from the pages are held back until the scrolling animation
 * ends. The fixture works in two steps, make and then present, so that a test can change settings
 * or connect its own control in between. Animations are carried forward with scope.advance.
 */
#include "tarvo/pager/SegmentedTabPagerViewController.h"

#include <gtest/gtest.h>

#include "tarvo/platform/ui/ImageContext.h"
#include "tarvo/platform/ui/NavigationController.h"
#include "tarvo/platform/ui/NavigationItem.h"
#include "tarvo/platform/ui/TextMeasurer.h"
#include "tarvo/platform/ui/Window.h"
#include "tests/pager/PagerTestSupport.h"
#include "tests/support/ui/Interaction.h"
#include "tests/support/ui/UiTestScope.h"

namespace tarvo::testing {
namespace {

class SegmentsPager : public SegmentedTabPagerViewController {
  public:
    using SegmentedTabPagerViewController::viewControllers;
    ViewControllers viewControllers(TabPagerViewController&) override { return pages; }
    ViewControllers pages;
};

// A child that counts how often it is asked for its indicator.
class CountingPage : public ui::ViewController, public IndicatorInfoProvider {
  public:
    explicit CountingPage(IndicatorInfo info) : info_(std::move(info)) {}
    IndicatorInfo indicatorInfo(TabPagerViewController&) override {
        ++asked;
        return info_;
    }
    // Public so that a test can set it back to zero and count the requests of a single reload.
    int asked = 0;

  private:
    IndicatorInfo info_;
};

class SegmentedPagerTest : public ::testing::Test {
  protected:
    // A fixed advance per character keeps text widths, and with them the segment sizes,
    // independent of the fonts on the machine.
    SegmentedPagerTest() : measurer(std::make_shared<ui::FixedAdvanceTextMeasurer>(0.5)) {}

    void make(int pages) {
        pager = ui::make<SegmentsPager>();
        pager->pages = makePages(pages);
    }
    void present() {
        // The pager goes inside a navigation controller because its control is shown as the title
        // view in the navigation bar.
        nav = ui::NavigationController::create(pager);
        window = presentInWindow(nav, ui::Size{320, 480});
    }
    // Dereferences without a check, so the pager must already have its control; the tests call
    // this after present.
    ui::SegmentedControl& control() { return *pager->segmentedControl(); }
    // A tap on a segment, as a finger gives it.
    void tapSegment(int index) {
        const ui::Rect rect = control().segmentRect(index);
        const ui::Point point = control().convert(ui::Point{rect.midX(), rect.midY()}, nullptr);
        // A fatal assertion leaves only this helper. The calling test carries on, so its own
        // checks may fail as well after a missed tap.
        ASSERT_TRUE(tap(*window, point));
    }

    // Members are destroyed in reverse order, so the window and controllers go before the measurer
    // and the scope they were used under.
    UiTestScope scope;
    ui::ScopedTextMeasurer measurer;
    std::shared_ptr<SegmentsPager> pager;
    std::shared_ptr<ui::NavigationController> nav;
    std::shared_ptr<ui::Window> window;
};

TEST_F(SegmentedPagerTest, PutsASegmentPerChildInTheNavigationItem) {
    make(3);
    // These four checks come before present, so the behaviour, the delegate and the data source
    // must be in place from construction.
    EXPECT_EQ(pager->pagerBehaviour(), TabPagerBehaviour::common(true));
    EXPECT_EQ(pager->delegate(), std::static_pointer_cast<TabPagerDelegate>(pager));
    EXPECT_EQ(pager->datasource(), std::static_pointer_cast<TabPagerDataSource>(pager));
    EXPECT_TRUE(pager->shouldUpdateSegmentedControl());
    present();
    ASSERT_TRUE(pager->segmentedControl());
    EXPECT_EQ(pager->navigationItem().titleView(), pager->segmentedControl());
    EXPECT_EQ(control().superview().get(), &nav->navigationBar());
    EXPECT_EQ(control().numberOfSegments(), 3);
    EXPECT_EQ(control().titleForSegment(2), "Tab 2");
    EXPECT_EQ(control().selectedSegmentIndex(), 0);
    // No colour in the settings: the control keeps its tint.
    EXPECT_EQ(control().tintColor(), ui::View::create()->tintColor());
}

TEST_F(SegmentedPagerTest, AConnectedControlInAViewStaysThereAndTakesTheColour) {
    make(2);
    auto holder = ui::View::create({0, 0, 320, 40});
    auto connected = ui::SegmentedControl::create();
    holder->addSubview(connected);
    // Connected before present, while the control already has a superview; this is what keeps the
    // pager from moving it to the navigation bar.
    pager->setSegmentedControl(connected);
    pager->settings().style.segmentedControlColor = ui::Color::redColor();
    present();
    EXPECT_EQ(pager->segmentedControl(), connected);
    EXPECT_EQ(connected->superview(), holder);
    EXPECT_FALSE(pager->navigationItem().titleView());
    EXPECT_EQ(connected->tintColor(), ui::Color::redColor());
    EXPECT_EQ(connected->numberOfSegments(), 2);
}

TEST_F(SegmentedPagerTest, AnImageWinsAndATextOnlyChildIsAskedTwice) {
    pager = ui::make<SegmentsPager>();
    auto image = ui::ImageContext({12, 12}).image();
    auto both = ui::make<CountingPage>(IndicatorInfo(std::string("Foto"), image));
    auto text = ui::make<CountingPage>(IndicatorInfo("Texto"));
    auto neither = ui::make<CountingPage>(IndicatorInfo());
    // Covers the three cases in one pager: image with text, text alone, and nothing. The last one
    // still gets a segment, with neither title nor image.
    pager->pages = {both, text, neither};
    present();
    EXPECT_EQ(control().imageForSegment(0), image);
    EXPECT_FALSE(control().titleForSegment(0));
    EXPECT_EQ(control().titleForSegment(1), "Texto");
    EXPECT_FALSE(control().titleForSegment(2));
    EXPECT_FALSE(control().imageForSegment(2));

    // Presenting has already asked the children, so the counts start again here to measure one
    // reload.
    both->asked = text->asked = neither->asked = 0;
    pager->reloadSegmentedControl();
    // An image settles the segment at the first request. Without one the child is asked again for
    // its title, even when it turns out to have none.
    EXPECT_EQ(both->asked, 1);
    EXPECT_EQ(text->asked, 2);
    EXPECT_EQ(neither->asked, 2);
    EXPECT_EQ(control().numberOfSegments(), 3);
}

TEST_F(SegmentedPagerTest, TheSelectionFollowsSwipes) {
    make(3);
    present();
    auto& container = *pager->containerView();
    // 200 points are more than half of the 320-point page, so the pages settle on the next one.
    drag(container, {-200, 0}, {1, 0});
    scope.advance(1);
    EXPECT_EQ(pager->currentIndex(), 1);
    EXPECT_EQ(control().selectedSegmentIndex(), 1);
    drag(container, {-200, 0}, {1, 0});
    scope.advance(1);
    EXPECT_EQ(control().selectedSegmentIndex(), 2);
    drag(container, {200, 0}, {-1, 0});
    scope.advance(1);
    EXPECT_EQ(pager->currentIndex(), 1);
    EXPECT_EQ(control().selectedSegmentIndex(), 1);

    // A reload selects the current page's segment again.
    control().setSelectedSegmentIndex(0);
    // The selection was just set to 0 while page 1 is current, so a 1 afterwards has to come from
    // the reload.
    pager->reloadTabPagerView();
    EXPECT_EQ(control().selectedSegmentIndex(), 1);
}

TEST_F(SegmentedPagerTest, ATapMovesThePagesAnimatedWithUpdatesHeldUntilTheScrollEnds) {
    make(4);
    present();
    std::vector<int> seen;
    tapSegment(3);
    EXPECT_EQ(control().selectedSegmentIndex(), 3);
    // Pages 1 and 2 are passed on the way to 3. With updates let through, the selection could jump
    // back to them.
    EXPECT_FALSE(pager->shouldUpdateSegmentedControl());
    EXPECT_TRUE(pager->containerView()->isScrollAnimating());
    // Ninety frames of 1/60 second make 1.5 seconds. The selection is noted at each frame, so a
    // brief flicker to another segment is caught, not just a wrong end state.
    for (int frame = 0; frame < 90; ++frame) {
        scope.advance(1.0 / 60);
        seen.push_back(control().selectedSegmentIndex());
    }
    for (int index : seen) EXPECT_EQ(index, 3);
    EXPECT_EQ(pager->currentIndex(), 3);
    EXPECT_TRUE(pager->shouldUpdateSegmentedControl());
    // Shows that the updates really are live again: a swipe back from page 3 takes the selection
    // to 2.
    drag(*pager->containerView(), {200, 0}, {-1, 0});
    scope.advance(1);
    EXPECT_EQ(control().selectedSegmentIndex(), 2);
}

TEST_F(SegmentedPagerTest, AMoveWithoutAScrollAnimationLeavesUpdatesHeld) {
    make(3);
    present();
    // The action with the current page's segment: nothing scrolls, so nothing gives the updates back.
    control().setSelectedSegmentIndex(0);
    // Calls the action directly, which holds the updates and then asks for the page already
    // showing.
    pager->segmentedControlChanged(control());
    EXPECT_FALSE(pager->shouldUpdateSegmentedControl());
    scope.advance(1);
    drag(*pager->containerView(), {-200, 0}, {1, 0});
    scope.advance(1);
    EXPECT_EQ(pager->currentIndex(), 1);
    // The drag's own settling is a deceleration, not a scrolling animation: still held.
    EXPECT_FALSE(pager->shouldUpdateSegmentedControl());
    // The effect of the hold: the pages are on 1 while the control still shows 0.
    EXPECT_EQ(control().selectedSegmentIndex(), 0);
    // The end of a scrolling animation gives them back.
    pager->moveToViewController(2, true);
    // Moving from page 1 to 2 does scroll, so this time there is an animation whose end can
    // release the updates.
    scope.advance(1);
    EXPECT_TRUE(pager->shouldUpdateSegmentedControl());
    drag(*pager->containerView(), {200, 0}, {-1, 0});
    scope.advance(1);
    // Compared with the pager's own index, because agreement between the two is the point here,
    // not a certain page.
    EXPECT_EQ(control().selectedSegmentIndex(), pager->currentIndex());
}

}  // namespace
}  // namespace tarvo::testing
