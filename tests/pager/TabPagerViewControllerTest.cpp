#include "tarvo/pager/TabPagerViewController.h"

#include <gtest/gtest.h>

#include <cmath>

#include "tarvo/platform/ui/Window.h"
#include "tests/pager/PagerTestSupport.h"
#include "tests/support/ui/Interaction.h"
#include "tests/support/ui/UiTestScope.h"

namespace tarvo::testing {
namespace {

using ViewControllers = TabPagerViewController::ViewControllers;

class TabPagerTest : public ::testing::Test {
  protected:
    std::shared_ptr<RecordingPager> present(int count, ui::Size size = {320, 480}) {
        pager = ui::make<RecordingPager>();
        pager->pages = makePages(count);
        window = presentInWindow(pager, size);
        pager->reports.clear();
        pager->offsets.clear();
        pager->attached.clear();
        return pager;
    }
    ui::ScrollView& container() { return *pager->containerView(); }
    bool interactive() { return pager->view()->isUserInteractionEnabled(); }
    std::shared_ptr<ui::ViewController> page(int i) { return pager->pages[static_cast<std::size_t>(i)]; }

    UiTestScope scope;
    std::shared_ptr<RecordingPager> pager;
    std::shared_ptr<ui::Window> window;
};

TEST_F(TabPagerTest, BuildsItsContainerAndAttachesTheFirstPage) {
    present(3);
    EXPECT_EQ(container().superview(), pager->view());
    EXPECT_TRUE(container().isPagingEnabled);
    EXPECT_FALSE(container().scrollsToTop);
    EXPECT_EQ(container().contentSize().width, 960);
    EXPECT_EQ(attachedIndices(*pager), (std::vector<int>{0}));
    EXPECT_EQ(page(0)->view()->frame(), (ui::Rect{0, 0, 320, 480}));
    EXPECT_EQ(static_cast<Page&>(*page(0)).events, (std::vector<std::string>{"willAppear", "didAppear"}));
}

TEST_F(TabPagerTest, CurrentPageChangesHalfWay) {
    present(3);
    const std::pair<double, int> cases[] = {{159, 0}, {160, 1}, {480, 2}, {479, 1}, {-500, 0}, {2000, 2}};
    for (auto [offset, expected] : cases) {
        container().setContentOffset({offset, 0});
        EXPECT_EQ(pager->currentIndex(), expected) << offset;
        EXPECT_EQ(pager->preCurrentIndex(), expected) << offset;
    }
}

TEST_F(TabPagerTest, DragReportsProgress) {
    present(3);
    container().beginDrag();
    for (double x : {80.0, 200.0, 320.0, 240.0, 120.0}) container().dragTo({x, 0});
    EXPECT_EQ(pager->reports, (std::vector<Report>{{0, 1, 0.25, false},
                                                   {0, 1, 0.625, true},
                                                   {0, 1, 1.0, false},
                                                   {1, 0, 0.25, false},
                                                   {1, 0, 0.625, true}}));
    EXPECT_EQ(pager->currentIndex(), 0);
}

TEST_F(TabPagerTest, PullingPastTheEndsWithAndWithoutTheElasticLimit) {
    present(3);
    container().beginDrag();
    container().dragTo({-40, 0});
    EXPECT_EQ(pager->reports.back(), (Report{0, -1, 0.125, false}));
    pager->setPagerBehaviour(TabPagerBehaviour::progressive(true, false));
    container().dragTo({-39, 0});
    container().dragTo({-40, 0});
    EXPECT_EQ(pager->reports.back(), (Report{0, -1, 0.0, false}));
    container().dragTo({640, 0});
    container().dragTo({680, 0});
    EXPECT_EQ(pager->reports.back(), (Report{2, 3, 0.0, false}));
}

TEST_F(TabPagerTest, AnimatedMoveFollowsTheFormulasAndKeepsAtMostTwoPages) {
    present(3);
    pager->setPagerBehaviour(TabPagerBehaviour::progressive(false, true));
    pager->moveToViewController(2, true);
    EXPECT_FALSE(pager->childViewControllersForScrolling());
    EXPECT_FALSE(interactive());
    scope.advance(0.5);
    EXPECT_TRUE(interactive());
    EXPECT_EQ(pager->currentIndex(), 2);
    ASSERT_GT(pager->reports.size(), 5u);
    int changes = 0;
    for (std::size_t i = 0; i + 1 < pager->reports.size(); ++i) {
        const double x = pager->offsets[i];
        SCOPED_TRACE(x);
        const auto& report = pager->reports[i];
        const int page = static_cast<int>(std::floor((x + 160) / 320));
        const double rest = std::fmod(x, 320);
        EXPECT_DOUBLE_EQ(report.progress, rest == 0 ? 1.0 : rest / 320);
        EXPECT_EQ(report.to - report.from, 1);
        EXPECT_EQ(report.to, rest >= 160 || rest == 0 ? page : page + 1);
        changes += report.changed;
        EXPECT_LE(pager->attached[i].size(), 2u);
        for (int attached : pager->attached[i]) EXPECT_LT(std::abs(attached * 320 - x), 320);
    }
    EXPECT_EQ(changes, 2);
    // The update after the animation ends sees no movement.
    EXPECT_EQ(pager->reports.back(), (Report{2, 2, 1.0, false}));
    EXPECT_EQ(attachedIndices(*pager), (std::vector<int>{2}));
}

TEST_F(TabPagerTest, PagesAttachOnlyWithinOnePage) {
    present(3);
    container().setContentOffset({320, 0});
    EXPECT_EQ(attachedIndices(*pager), (std::vector<int>{1}));
    EXPECT_EQ(page(1)->view()->frame(), (ui::Rect{320, 0, 320, 480}));
    container().setContentOffset({400, 0});
    EXPECT_EQ(attachedIndices(*pager), (std::vector<int>{1, 2}));
    container().setContentOffset({0, 0});
    EXPECT_EQ(attachedIndices(*pager), (std::vector<int>{0}));
    EXPECT_EQ(static_cast<Page&>(*page(1)).events,
              (std::vector<std::string>{"willAppear", "didAppear", "willDisappear", "didDisappear"}));
}

TEST_F(TabPagerTest, WideContainerCentresEachPage) {
    present(3);
    container().setFrame({0, 0, 640, 480});
    window->layoutIfNeeded();
    container().setContentOffset({640, 0});
    EXPECT_EQ(page(1)->view()->frame(), (ui::Rect{800, 0, 320, 480}));
    EXPECT_EQ(pager->offsetForChild(page(1)), 800);
}

TEST_F(TabPagerTest, SkippingMoveForward) {
    present(4);
    pager->moveToViewController(3, true);
    ASSERT_TRUE(pager->childViewControllersForScrolling());
    EXPECT_EQ(*pager->childViewControllersForScrolling(),
              (ViewControllers{page(2), page(1), page(0), page(3)}));
    // The jump shows the old page where page 2 was.
    EXPECT_EQ(container().contentOffset().x, 640);
    EXPECT_EQ(page(0)->parent(), pager);
    EXPECT_EQ(page(0)->view()->frame().origin.x, 640);
    EXPECT_FALSE(interactive());
    scope.advance(0.5);
    EXPECT_FALSE(pager->childViewControllersForScrolling());
    EXPECT_TRUE(interactive());
    EXPECT_EQ(pager->currentIndex(), 3);
    EXPECT_EQ(attachedIndices(*pager), (std::vector<int>{3}));
    EXPECT_EQ(page(3)->view()->frame().origin.x, 960);
}

TEST_F(TabPagerTest, SkippingMoveBackward) {
    present(4);
    pager->moveToViewController(3, false);
    EXPECT_TRUE(interactive());
    EXPECT_EQ(pager->currentIndex(), 3);
    pager->moveToViewController(0, true);
    ASSERT_TRUE(pager->childViewControllersForScrolling());
    EXPECT_EQ(*pager->childViewControllersForScrolling(),
              (ViewControllers{page(0), page(3), page(2), page(1)}));
    EXPECT_EQ(container().contentOffset().x, 320);
    scope.advance(0.5);
    EXPECT_EQ(pager->currentIndex(), 0);
    EXPECT_EQ(attachedIndices(*pager), (std::vector<int>{0}));
}

TEST_F(TabPagerTest, NeighboursAndNoSkippingScrollThePlainWay) {
    present(4);
    pager->moveToViewController(1, true);
    EXPECT_FALSE(pager->childViewControllersForScrolling());
    EXPECT_FALSE(interactive());
    scope.advance(0.5);
    EXPECT_TRUE(interactive());
    pager->setPagerBehaviour(TabPagerBehaviour::common(false));
    pager->moveToViewController(3, true);
    EXPECT_FALSE(pager->childViewControllersForScrolling());
    scope.advance(0.5);
    EXPECT_EQ(pager->currentIndex(), 3);
}

TEST_F(TabPagerTest, MoveBeforeTheWindowIsDoneWhenTheViewAppears) {
    pager = ui::make<RecordingPager>();
    pager->pages = makePages(3);
    pager->moveToViewController(2, true);  // not even loaded
    EXPECT_EQ(pager->preCurrentIndex(), 2);
    pager->view();
    pager->moveToViewController(1, true);  // loaded, not in a window
    EXPECT_EQ(pager->preCurrentIndex(), 1);
    EXPECT_EQ(pager->currentIndex(), 0);
    window = presentInWindow(pager, ui::Size{320, 480});
    scope.advance(0.5);
    EXPECT_EQ(pager->currentIndex(), 1);
    EXPECT_EQ(container().contentOffset().x, 320);

    // A pending index that is not a page is dropped when the view appears.
    auto other = ui::make<RecordingPager>();
    other->pages = makePages(2);
    other->moveToViewController(5, true);
    auto otherWindow = presentInWindow(other, ui::Size{320, 480});
    scope.advance(0.5);
    EXPECT_EQ(other->currentIndex(), 0);
    EXPECT_EQ(other->preCurrentIndex(), 0);
}

TEST_F(TabPagerTest, MovesOutsideThePagesAreIgnored) {
    present(3);
    pager->moveToViewController(0, true);
    EXPECT_EQ(pager->preCurrentIndex(), 0);
    for (int index : {3, 7, -1}) {
        pager->moveToViewController(index, true);
        EXPECT_EQ(pager->preCurrentIndex(), 0);
        EXPECT_FALSE(pager->childViewControllersForScrolling());
        EXPECT_TRUE(interactive());
    }
    scope.advance(0.5);
    EXPECT_EQ(container().contentOffset().x, 0);
    EXPECT_TRUE(pager->reports.empty());
    // The documented answers stay as they are.
    EXPECT_TRUE(pager->canMoveTo(-1));
    EXPECT_FALSE(pager->canMoveTo(3));
    EXPECT_FALSE(pager->canMoveTo(0));
    EXPECT_TRUE(pager->canMoveTo(2));
}

TEST_F(TabPagerTest, InteractionComesBackWhenNoAnimationWillEnd) {
    present(4);
    // A collapsed container: every page offset is 0, so no move animates.
    container().setFrame({0, 0, 0, 480});
    window->layoutIfNeeded();
    for (int index : {3, 1}) {
        pager->moveToViewController(index, true);
        EXPECT_TRUE(interactive()) << index;
        EXPECT_FALSE(pager->childViewControllersForScrolling()) << index;
    }
    container().setFrame({0, 0, 320, 480});
    window->layoutIfNeeded();

    // The pager setting the offset itself cancels the animation without its end.
    pager->moveToViewController(3, true);
    EXPECT_FALSE(interactive());
    pager->reloadTabPagerView();
    EXPECT_TRUE(interactive());
    EXPECT_FALSE(pager->childViewControllersForScrolling());

    pager->moveToViewController(0, true);
    EXPECT_FALSE(interactive());
    window->transitionToSize({480, 320});
    EXPECT_TRUE(interactive());
    EXPECT_FALSE(pager->childViewControllersForScrolling());
    scope.advance(0.5);
    EXPECT_TRUE(interactive());
}

TEST_F(TabPagerTest, ZeroPageWidthKeepsTheCurrentPage) {
    present(3);
    container().setContentOffset({320, 0});
    container().setFrame({0, 0, 0, 480});
    window->layoutIfNeeded();
    pager->reports.clear();
    container().setContentOffset({100, 0});
    EXPECT_EQ(pager->currentIndex(), 1);
    EXPECT_EQ(pager->scrollPercentage(), 0);
    ASSERT_FALSE(pager->reports.empty());
    EXPECT_EQ(pager->reports.back(), (Report{1, 2, 0.0, false}));
}

TEST_F(TabPagerTest, ReloadClampsTheCurrentIndex) {
    present(4);
    pager->moveToViewController(3, false);
    const auto old = pager->pages;
    pager->pages = makePages(2);
    pager->reloadTabPagerView();
    EXPECT_EQ(pager->currentIndex(), 1);
    EXPECT_EQ(pager->preCurrentIndex(), 1);
    EXPECT_EQ(container().contentOffset().x, 320);
    EXPECT_EQ(container().contentSize().width, 640);
    EXPECT_EQ(attachedIndices(*pager), (std::vector<int>{1}));
    for (const auto& child : old) EXPECT_FALSE(child->parent());
}

TEST_F(TabPagerTest, SizeTransitionRestoresThePage) {
    present(3);
    pager->moveToViewController(1, false);
    window->transitionToSize({480, 320});
    EXPECT_TRUE(pager->isViewRotating());
    // Something scrolls while the size changes.
    container().setContentOffset({960, 0});
    EXPECT_EQ(pager->currentIndex(), 2);
    scope.advance(0.5);
    EXPECT_FALSE(pager->isViewRotating());
    EXPECT_EQ(pager->currentIndex(), 1);
    EXPECT_EQ(pager->preCurrentIndex(), 1);
}

TEST_F(TabPagerTest, PlainDelegateGetsClampedIndices) {
    present(3);
    pager->setDelegate(std::static_pointer_cast<TabPagerDelegate>(pager));
    pager->setPagerBehaviour(TabPagerBehaviour::common());
    container().setContentOffset({200, 0});
    container().setContentOffset({640, 0});
    EXPECT_EQ(pager->plain, (std::vector<Report>{{0, 1, 0, false}, {1, 2, 0, false}}));
    EXPECT_TRUE(pager->reports.empty());
}

TEST_F(TabPagerTest, LookUpsOfForeignControllers) {
    present(3);
    auto stranger = ui::make<Page>("x");
    EXPECT_THROW(pager->offsetForChild(stranger), TabPagerError);
    try {
        pager->offsetForChild(stranger);
    } catch (const TabPagerError& error) {
        EXPECT_EQ(error, TabPagerError::viewControllerOutOfBounds());
    }
    EXPECT_DEATH(pager->moveTo(stranger), "Fatal error: Unexpectedly found nil");
    pager->moveTo(page(1), false);
    EXPECT_EQ(pager->currentIndex(), 1);
}

TEST_F(TabPagerTest, PagesArePlacedByTheContainerWidthNotAnOverriddenPageWidth) {
    class NarrowPages : public RecordingPager {
      public:
        double pageWidth() override { return 100; }
    };
    pager = ui::make<NarrowPages>();
    pager->pages = makePages(3);
    window = presentInWindow(pager, ui::Size{320, 480});
    EXPECT_EQ(pager->pageOffsetForChild(2), 640);
    EXPECT_EQ(pager->offsetForChild(2), 640);
    // The page under an offset follows the overridden width.
    EXPECT_EQ(pager->virtualPageForContentOffset(250), 3);
}

TEST_F(TabPagerTest, PagingGoesThroughAnOverriddenContainerGetter) {
    // A subclass that keeps its own scroll view and answers it from the getter.
    class OwnContainer : public RecordingPager {
      public:
        std::shared_ptr<ui::ScrollView> containerView() const override { return own; }
        std::shared_ptr<ui::ScrollView> own = ui::ScrollView::create({0, 0, 320, 480});
    };
    auto custom = ui::make<OwnContainer>();
    custom->pages = makePages(3);
    pager = custom;
    window = presentInWindow(pager, ui::Size{320, 480});
    EXPECT_EQ(custom->own->superview(), pager->view());
    custom->own->setContentOffset({320, 0});
    EXPECT_EQ(pager->currentIndex(), 1);
    EXPECT_EQ(pager->pageOffsetForChild(2), 640);
}

using TabPagerDeathTest = TabPagerTest;

TEST_F(TabPagerDeathTest, ProgrammingErrorsStopWithTheirMessages) {
    auto bare = ui::make<TabPagerViewController>();
    EXPECT_DEATH(bare->view(), "Fatal error: dataSource must not be nil");

    auto empty = ui::make<RecordingPager>();
    EXPECT_DEATH(empty->view(),
                 "Fatal error: viewControllers\\(for:\\) should provide at least one child view controller");

    auto mixed = ui::make<RecordingPager>();
    mixed->pages = {ui::make<Page>("a"), std::make_shared<PlainPage>()};
    EXPECT_DEATH(
        mixed->view(),
        "Fatal error: Every view controller provided by TabPagerDataSource's viewControllers\\(for:\\) "
        "method must conform to  InfoProvider");

    // Reloading checks the same.
    present(2);
    pager->pages.clear();
    EXPECT_DEATH(pager->reloadTabPagerView(), "should provide at least one child view controller");
}

TEST(TabPagerBehaviourTest, Flags) {
    EXPECT_TRUE(TabPagerBehaviour::progressive(true, true).isElasticIndicatorLimit());
    EXPECT_FALSE(TabPagerBehaviour::progressive(true, false).isElasticIndicatorLimit());
    EXPECT_FALSE(TabPagerBehaviour::common(true).isProgressiveIndicator());
    EXPECT_FALSE(TabPagerBehaviour::common(false).skipIntermediateViewControllers());
    EXPECT_TRUE(TabPagerBehaviour::progressive(true, false).skipIntermediateViewControllers());
    const IndicatorInfo literal = "Tarjetas";
    EXPECT_EQ(literal.title, "Tarjetas");
    EXPECT_FALSE(literal.image);
}

}  // namespace
}  // namespace tarvo::testing
