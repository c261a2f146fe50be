/*
 * Drives a tab strip with known tab widths and checks where its selection bar and its content end
 * up after a move. The fixture builds a horizontal strip of 320 by 44 whose data source hands out
 * the widths a test has set, so expected frames and offsets follow from adding widths. A move is
 * either a jump to one tab or a progress between two, and both go on to the selected index, the
 * bar's frame and the content offset. Tabs have to be set and reloaded before a move can find
 * anything to mark.
 */
#include "tarvo/pager/ButtonBarView.h"

#include <gtest/gtest.h>

#include "tarvo/pager/ButtonBarViewCell.h"
#include "tarvo/platform/ui/Animation.h"
#include "tests/support/ui/UiTestScope.h"

namespace tarvo::testing {
namespace {

// Tabs of given widths.
class Tabs : public ui::CollectionViewDataSource, public ui::CollectionViewDelegateFlowLayout {
  public:
    std::ptrdiff_t numberOfItemsInSection(ui::CollectionView&, std::ptrdiff_t) override {
        return static_cast<std::ptrdiff_t>(widths.size());
    }
    std::shared_ptr<ui::CollectionViewCell> cellForItemAt(ui::CollectionView& view,
                                                          const ui::IndexPath& path) override {
        return view.dequeueReusableCell("Cell", path);
    }
    std::optional<ui::Size> sizeForItemAt(ui::CollectionView& view, ui::CollectionViewLayout&,
                                          const ui::IndexPath& path) override {
        // The width is looked up without a range check, which holds because numberOfItemsInSection
        // reports the size of the same vector.
        return ui::Size{widths[static_cast<std::size_t>(path.item)], view.frame().size.height};
    }
    std::vector<double> widths;
};

class ButtonBarViewTest : public ::testing::Test {
  protected:
    void SetUp() override {
        layout = ui::CollectionViewFlowLayout::create();
        layout->setScrollDirection(ui::CollectionViewScrollDirection::horizontal);
        // With no gap between tabs, a tab's x is the sum of the widths before it. The expected
        // numbers in the tests rely on that.
        layout->setMinimumLineSpacing(0);
        bar = ButtonBarView::create({0, 0, 320, 44}, layout);
        tabs = std::make_shared<Tabs>();
        bar->setDataSource(tabs);
        bar->setDelegate(tabs);
        bar->registerCell([] { return ui::make<ButtonBarViewCell>(); }, "Cell");
    }
    void setTabs(std::vector<double> widths) {
        tabs->widths = std::move(widths);
        // Changing the vector alone tells the strip nothing; the reload makes it ask for counts
        // and sizes again.
        bar->reloadData();
    }
    ui::Rect barFrame() { return bar->selectedBar()->frame(); }

    UiTestScope scope;
    std::shared_ptr<ui::CollectionViewFlowLayout> layout;
    std::shared_ptr<ButtonBarView> bar;
    std::shared_ptr<Tabs> tabs;
};

TEST_F(ButtonBarViewTest, FreshStripShowsAnEmptyBarAboveTheCells) {
    // The strip is 44 high and the bar 4 by default, which puts it at y 40.
    EXPECT_EQ(barFrame(), (ui::Rect{0, 40, 0, 4}));
    EXPECT_EQ(bar->selectedBar()->superview(), bar);
    EXPECT_EQ(bar->selectedBar()->layer().zPosition(), 9999);
    EXPECT_EQ(bar->selectedBarAlignment, SelectedBarAlignment::center);
}

TEST_F(ButtonBarViewTest, VerticalPlacement) {
    bar->setSelectedBarHeight(5);
    EXPECT_EQ(barFrame(), (ui::Rect{0, 39, 0, 5}));  // at once, before any layout pass
    bar->selectedBarVerticalAlignment = SelectedBarVerticalAlignment::middle;
    EXPECT_EQ(barFrame().origin.y, 39);  // a new alignment waits for the next pass
    bar->setNeedsLayout();
    bar->layoutIfNeeded();
    // Middle placement is (44 - 5) / 2.
    EXPECT_EQ(barFrame().origin.y, 19.5);
    bar->selectedBarVerticalAlignment = SelectedBarVerticalAlignment::top;
    bar->setNeedsLayout();
    bar->layoutIfNeeded();
    EXPECT_EQ(barFrame().origin.y, 0);
}

TEST_F(ButtonBarViewTest, MoveFollowsProgress) {
    setTabs({100, 60, 80});
    bar->move(0, 1, 0.5, PagerScroll::yes);
    EXPECT_EQ(bar->selectedIndex, 0);
    // Half-way from tab 0 (x 0, width 100) to tab 1 (x 100, width 60), x and width are both
    // interpolated: 0 + 50 and 100 - 20. The index switches past one half, not at it.
    EXPECT_EQ(barFrame(), (ui::Rect{50, 40, 80, 4}));
    bar->move(0, 1, 0.51, PagerScroll::yes);
    EXPECT_EQ(bar->selectedIndex, 1);
    // Beyond either end the bar slides off by one tab width.
    bar->move(0, -1, 1, PagerScroll::yes);
    EXPECT_EQ(barFrame(), (ui::Rect{-100, 40, 100, 4}));
    bar->move(2, 3, 1, PagerScroll::yes);
    // Tab 2 starts at 100 + 60 = 160 and is 80 wide, so one width further is 240.
    EXPECT_EQ(barFrame(), (ui::Rect{240, 40, 80, 4}));
    // Everything fits: the content never scrolls.
    EXPECT_EQ(bar->contentOffset().x, 0);
}

TEST_F(ButtonBarViewTest, MissingTabsLeaveBarAndOffsetAlone) {
    bar->moveTo(0, false, SwipeDirection::none, PagerScroll::yes);
    bar->move(0, 1, 0.7, PagerScroll::yes);
    EXPECT_EQ(barFrame(), (ui::Rect{0, 40, 0, 4}));
    setTabs({100});
    bar->moveTo(3, false, SwipeDirection::none, PagerScroll::yes);
    // The index is stored even though tab 3 does not exist; the bar stays where it was.
    EXPECT_EQ(bar->selectedIndex, 3);
    EXPECT_EQ(barFrame(), (ui::Rect{0, 40, 0, 4}));
    // One tab under progressive alignment: nothing to divide by.
    bar->selectedBarAlignment = SelectedBarAlignment::progressive;
    bar->moveTo(0, false, SwipeDirection::none, PagerScroll::yes);
    EXPECT_EQ(barFrame(), (ui::Rect{0, 40, 100, 4}));
    EXPECT_EQ(bar->contentOffset().x, 0);
}

TEST_F(ButtonBarViewTest, ScrollsToPlaceTheSelectedTab) {
    setTabs({100, 100, 100, 100, 100, 100});  // 600 wide
    bar->moveTo(3, false, SwipeDirection::none, PagerScroll::yes);
    // Tab 3 starts at 300, and (320 - 100) / 2 = 110 is the space left of a centred tab.
    EXPECT_EQ(bar->contentOffset().x, 300 - 110);  // centred
    bar->moveTo(5, false, SwipeDirection::none, PagerScroll::yes);
    // Centring would ask for 500 - 110 = 390, but the content ends at 600 - 320 = 280.
    EXPECT_EQ(bar->contentOffset().x, 280);  // clamped at the end
    bar->moveTo(0, false, SwipeDirection::none, PagerScroll::yes);
    EXPECT_EQ(bar->contentOffset().x, 0);  // clamped at the start

    bar->selectedBarAlignment = SelectedBarAlignment::progressive;
    bar->moveTo(2, false, SwipeDirection::none, PagerScroll::yes);
    EXPECT_EQ(bar->contentOffset().x, 200);  // as left
    bar->moveTo(5, false, SwipeDirection::none, PagerScroll::yes);
    EXPECT_EQ(bar->contentOffset().x, 280);  // the last as right

    // `no` leaves a visible tab alone and scrolls to one out of view.
    bar->selectedBarAlignment = SelectedBarAlignment::left;
    bar->moveTo(4, false, SwipeDirection::none, PagerScroll::no);
    // Tab 4 covers 400 to 500, inside the visible 280 to 600.
    EXPECT_EQ(bar->contentOffset().x, 280);
    bar->moveTo(1, false, SwipeDirection::none, PagerScroll::no);
    EXPECT_EQ(bar->contentOffset().x, 100);

    // A swipe moves the content between the two tabs' offsets.
    bar->move(1, 2, 0.25, PagerScroll::yes);
    // Left alignment gives the two tabs offsets 100 and 200, and a quarter of the way is 125.
    EXPECT_EQ(bar->contentOffset().x, 125);
}

TEST_F(ButtonBarViewTest, AnimatedMoveAnimatesBarAndContent) {
    setTabs({100, 100, 100, 100, 100, 100});
    // Drops what setting up recorded, so the loop sees animations of this move alone.
    ui::Animation::clearRecorded();
    bar->moveTo(4, true, SwipeDirection::none, PagerScroll::yes);
    EXPECT_EQ(barFrame(), (ui::Rect{400, 40, 100, 4}));  // model value at once
    bool barAnimated = false;
    for (const auto& animation : ui::Animation::recorded()) {
        if (animation->view() == bar->selectedBar()) {
            barAnimated = true;
            EXPECT_DOUBLE_EQ(animation->duration, 0.3);
        }
    }
    EXPECT_TRUE(barAnimated);
    EXPECT_TRUE(bar->isScrollAnimating());
    // The content travels over time, unlike the bar's model frame, so its offset is read after the
    // clock has passed the animation.
    scope.advance(0.5);
    EXPECT_EQ(bar->contentOffset().x, 280);

    ui::Animation::clearRecorded();
    bar->moveTo(1, false, SwipeDirection::none, PagerScroll::yes);
    EXPECT_TRUE(ui::Animation::recorded().empty());
    EXPECT_EQ(bar->contentOffset().x, 0);
}

}  // namespace
}  // namespace tarvo::testing
