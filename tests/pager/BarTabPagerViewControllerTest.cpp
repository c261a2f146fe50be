/*
 * Tests the pager variant that shows its current page through a thin band with a sliding bar. The
 * band divides its width into one slot per page; page changes reach it either as a move to a slot
 * or as a progress between two slots, and the tests read the result from the frame of the bar.
 * Presentation uses a 300 by 480 window and time is advanced by hand through the test scope, so
 * positions and animation ends are exact. Reloads, resizing and bands with no slots cover the
 * cases where count and selection drift apart.
 */
#include "tarvo/pager/BarTabPagerViewController.h"

#include <gtest/gtest.h>

#include <cmath>

#include "tarvo/platform/ui/Animation.h"
#include "tarvo/platform/ui/Window.h"
#include "tests/pager/PagerTestSupport.h"
#include "tests/support/ui/Interaction.h"
#include "tests/support/ui/UiTestScope.h"

namespace tarvo::testing {
namespace {

// Acts as its own data source, answering with whatever pages holds at that moment. The override
// would hide the base members of the same name, which the using-declaration keeps visible.
class BarPager : public BarTabPagerViewController {
  public:
    using BarTabPagerViewController::viewControllers;
    ViewControllers viewControllers(TabPagerViewController&) override { return pages; }
    ViewControllers pages;
};

class BarPagerTest : public ::testing::Test {
  protected:
    // The view is not loaded yet on return, so a test can still change style or behaviour before
    // present().
    std::shared_ptr<BarPager> make(int pages) {
        pager = ui::make<BarPager>();
        pager->pages = makePages(pages);
        return pager;
    }
    // The width of 300 gives slots of 300 / count: 100 for three pages, 75 for four.
    void present() { window = presentInWindow(pager, ui::Size{300, 480}); }
    // The band is null until the view loads or a band is set, so call this only after that point.
    BarView& band() { return *pager->barView(); }
    ui::Rect bar() { return band().selectedBar()->frame(); }

    // Members are destroyed in reverse order, so the window and the pager are released before the
    // scope ends.
    UiTestScope scope;
    std::shared_ptr<BarPager> pager;
    std::shared_ptr<ui::Window> window;
};

TEST_F(BarPagerTest, BuildsItsBandWhenTheViewLoadsAndShowsItWhenTheViewAppears) {
    make(3);
    EXPECT_FALSE(pager->barView());
    EXPECT_EQ(pager->delegate(), std::static_pointer_cast<TabPagerDelegate>(pager));
    EXPECT_EQ(pager->datasource(), std::static_pointer_cast<TabPagerDataSource>(pager));
    // Asking for the view loads it. That creates the band, but adding it to the view waits until
    // the pager appears.
    auto root = pager->view();
    ASSERT_TRUE(pager->barView());
    EXPECT_FALSE(band().superview());
    EXPECT_EQ(band().frame(), (ui::Rect{0, 0, root->frame().size.width, 5}));
    EXPECT_EQ(band().backgroundColor(), ui::Color::blackColor());
    EXPECT_EQ(band().selectedBar()->backgroundColor(), ui::Color::whiteColor());
    EXPECT_EQ(band().autoresizingMask(), ui::AutoresizingMask::flexibleWidth);
    EXPECT_EQ(band().selectedBar()->superview().get(), &band());
    // The container is left where it was: the host places the band.
    EXPECT_EQ(pager->containerView()->frame(), root->bounds());

    present();
    EXPECT_EQ(band().superview(), pager->view());
    EXPECT_EQ(band().optionsCount(), 3);
    EXPECT_EQ(band().frame(), (ui::Rect{0, 0, 300, 5}));
    EXPECT_EQ(bar(), (ui::Rect{0, 0, 100, 5}));
}

TEST_F(BarPagerTest, TheStyleColoursTheBand) {
    make(2);
    // The style is set before present(), because the band is built while the view loads.
    pager->settings().style.barBackgroundColor = ui::Color::redColor();
    pager->settings().style.selectedBarBackgroundColor = ui::Color::grayColor();
    pager->settings().style.barHeight = 8;
    present();
    EXPECT_EQ(band().frame().size.height, 8);
    EXPECT_EQ(band().backgroundColor(), ui::Color::redColor());
    EXPECT_EQ(band().selectedBar()->backgroundColor(), ui::Color::grayColor());
}

TEST_F(BarPagerTest, TheBarSitsOnTheSlotOfTheIndexAndBetweenSlotsByProgress) {
    make(3);
    present();
    band().moveTo(1, false);
    EXPECT_EQ(bar(), (ui::Rect{100, 0, 100, 5}));

    struct Case {
        double progress;
        double x;
        int selected;
    };
    // Exactly half-way still selects where the swipe came from.
    for (const Case c : {Case{0.25, 25, 0}, Case{0.5, 50, 0}, Case{0.75, 75, 1}, Case{1, 100, 1}}) {
        band().move(0, 1, c.progress);
        EXPECT_EQ(bar(), (ui::Rect{c.x, 0, 100, 5})) << c.progress;
        EXPECT_EQ(band().selectedIndex, c.selected) << c.progress;
    }
    // Backwards from the last slot.
    band().move(2, 1, 0.25);
    // Slot 2 starts at 200 and slot 1 at 100, so a quarter of the way back is 200 - 25 = 175. Less
    // than half is done, so slot 2 stays selected.
    EXPECT_EQ(bar(), (ui::Rect{175, 0, 100, 5}));
    EXPECT_EQ(band().selectedIndex, 2);

    // A swipe of the pages drives the same move, without animation.
    band().moveTo(0, false);
    // Cleared here so that the check below sees only animations started by the drag.
    ui::Animation::clearRecorded();
    auto& container = *pager->containerView();
    container.beginDrag();
    // A page is 300 wide, so 75 is a progress of 0.25 and puts the bar at 25. The later 240 is
    // 0.8, which gives 80 and, being past half, selects slot 1.
    container.dragTo({75, 0});
    EXPECT_EQ(bar(), (ui::Rect{25, 0, 100, 5}));
    container.dragTo({240, 0});
    EXPECT_EQ(bar(), (ui::Rect{80, 0, 100, 5}));
    EXPECT_EQ(band().selectedIndex, 1);
    EXPECT_TRUE(ui::Animation::recorded().empty());
    container.endDrag();
    scope.advance(0.5);
}

TEST_F(BarPagerTest, AResizedBandDividesItselfAgain) {
    make(4);
    present();
    pager->moveToViewController(2, false);
    // Slot 2 starts at 2 * 75 = 150. At a width of 400 the slots grow to 100, so the same
    // selection moves to 200.
    EXPECT_EQ(bar(), (ui::Rect{150, 0, 75, 5}));
    window->setFrame({0, 0, 400, 480});
    window->layoutIfNeeded();
    EXPECT_EQ(bar(), (ui::Rect{200, 0, 100, 5}));
}

TEST_F(BarPagerTest, APlainPageChangeAnimatesTheBarForAThirdOfASecond) {
    make(3);
    pager->setPagerBehaviour(TabPagerBehaviour::common());
    present();
    ui::Animation::clearRecorded();
    // With pages 300 wide, an offset of 600 is exactly page 2.
    pager->containerView()->setContentOffset({600, 0});
    EXPECT_EQ(band().selectedIndex, 2);
    EXPECT_EQ(bar(), (ui::Rect{200, 0, 100, 5}));  // the model value at once
    std::shared_ptr<ui::Animation> move;
    // Other views may have been animated too, so the animation is picked by its view; the last
    // match counts.
    for (const auto& animation : ui::Animation::recorded())
        if (animation->view() == band().selectedBar()) move = animation;
    ASSERT_TRUE(move);
    EXPECT_DOUBLE_EQ(move->duration, 0.3);
    bool finished = false;
    move->didStop = [&](bool done) { finished = done; };
    // The two steps fall on either side of the 0.3 second end, at 0.29 and 0.31.
    scope.advance(0.29);
    EXPECT_TRUE(move->isRunning());
    scope.advance(0.02);
    EXPECT_FALSE(move->isRunning());
    EXPECT_TRUE(finished);
}

TEST_F(BarPagerTest, ACountBelowTheSelectionPullsTheSelectionBack) {
    make(3);
    present();
    pager->moveToViewController(2, false);
    EXPECT_EQ(band().selectedIndex, 2);
    // Slot 2 does not exist among two slots, so the selection drops to the last valid one, count -
    // 1.
    band().setOptionsCount(2);
    EXPECT_EQ(band().selectedIndex, 1);
    EXPECT_EQ(band().optionsCount(), 2);
    band().setOptionsCount(5);  // a larger count leaves the selection alone
    EXPECT_EQ(band().selectedIndex, 1);

    // A reload with fewer children: the pager's page and the band's slot follow.
    pager->pages.resize(2);
    // Page 2 was just removed, so pager and band both settle on 1. Two slots are 150 wide each,
    // hence a bar starting at 150.
    pager->reloadTabPagerView();
    EXPECT_EQ(pager->currentIndex(), 1);
    EXPECT_EQ(band().optionsCount(), 2);
    EXPECT_EQ(band().selectedIndex, 1);
    EXPECT_EQ(bar(), (ui::Rect{150, 0, 150, 5}));
}

TEST_F(BarPagerTest, ABandWithoutSlotsShrinksItsBarToNothingAtTheStart) {
    auto band = ui::make<BarView>(ui::Rect{0, 0, 300, 5});
    // Until a count is set, the bar spans the whole band.
    EXPECT_EQ(band->selectedBar()->frame(), (ui::Rect{0, 0, 300, 5}));
    // The selection becomes count - 1, which is -1 for an empty band. There is no slot width to
    // compute from a count of zero, so the bar keeps a width and offset of 0 through the moves and
    // the layout pass that follow.
    band->setOptionsCount(0);
    EXPECT_EQ(band->selectedIndex, -1);
    band->moveTo(0, false);
    EXPECT_EQ(band->selectedBar()->frame(), (ui::Rect{0, 0, 0, 5}));
    band->moveTo(2, true);
    EXPECT_EQ(band->selectedBar()->frame(), (ui::Rect{0, 0, 0, 5}));
    band->move(0, 1, 0.75);
    EXPECT_EQ(band->selectedBar()->frame(), (ui::Rect{0, 0, 0, 5}));
    // The selection still follows the progress rule: 0.75 is past half, so the target index is
    // taken.
    EXPECT_EQ(band->selectedIndex, 1);
    band->layoutIfNeeded();
    const ui::Rect frame = band->selectedBar()->frame();
    EXPECT_TRUE(std::isfinite(frame.origin.x) && std::isfinite(frame.size.width));
    EXPECT_EQ(frame, (ui::Rect{0, 0, 0, 5}));
}

TEST_F(BarPagerTest, AReloadBeforeTheViewLoadsSkipsTheBand) {
    make(2);
    pager->reloadTabPagerView();
    EXPECT_FALSE(pager->isViewLoaded());
    EXPECT_FALSE(pager->barView());
    // A connected band learns the count, but is not moved before the view loads.
    auto connected = ui::make<BarView>(ui::Rect{0, 0, 300, 5});
    // A band supplied from outside is kept when the view loads; the pager adds this one to its
    // view instead of building its own.
    pager->setBarView(connected);
    pager->reloadTabPagerView();
    EXPECT_EQ(connected->optionsCount(), 0);  // the base loads no children before the view
    present();
    EXPECT_EQ(pager->barView(), connected);
    EXPECT_EQ(connected->superview(), pager->view());
    EXPECT_EQ(connected->optionsCount(), 2);
}

TEST_F(BarPagerTest, AnAnimationOutlivingItsBandDoesNothing) {
    auto band = ui::make<BarView>(ui::Rect{0, 0, 300, 5});
    band->setOptionsCount(3);
    band->moveTo(2, true);
    std::weak_ptr<BarView> weak = band;
    // Drops the only reference held here while the animated move is still under way. Advancing by
    // 0.5 then passes the end of the animation with the band gone, and the weak pointer shows that
    // nothing has kept the band alive.
    band.reset();
    scope.advance(0.5);
    EXPECT_FALSE(weak.lock());
}

}  // namespace
}  // namespace tarvo::testing
