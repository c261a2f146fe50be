/*
 * Checks a pager that shows its pages' titles in the navigation bar, sliding and fading them as
 * the pages are swiped, with a row of dots beneath. Almost all expected values come from one
 * distance, the x of the bar's centre measured in the title view: titles are spaced by it, the
 * scroll offset is a multiple of it, and alphas fall by one per distance from the centre. Progress
 * reports drive offset and alphas, while a layout pass drives frames, fonts and dots. The pager
 * has to be inside a navigation controller before its view loads.
 */
#include "tarvo/pager/NavTitleTabPagerViewController.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "tarvo/platform/ui/Application.h"
#include "tarvo/platform/ui/NavigationController.h"
#include "tarvo/platform/ui/NavigationItem.h"
#include "tarvo/platform/ui/TextMeasurer.h"
#include "tarvo/platform/ui/Window.h"
#include "tests/pager/PagerTestSupport.h"
#include "tests/support/ui/Interaction.h"
#include "tests/support/ui/UiTestScope.h"

namespace tarvo::testing {
namespace {

// Opens up the base class's parts for inspection and supplies the pages from a plain vector, which
// has to be filled before the view loads or the pager is reloaded.
class TitlePager : public NavTitleTabPagerViewController {
  public:
    using NavTitleTabPagerViewController::childTitleLabels;
    using NavTitleTabPagerViewController::pageControl;
    using NavTitleTabPagerViewController::titleScrollView;
    using NavTitleTabPagerViewController::titleView;
    using NavTitleTabPagerViewController::viewControllers;
    ViewControllers viewControllers(TabPagerViewController&) override { return pages; }
    // Records the report before passing it on, so tests can see what a drag sent as well as its
    // effect. Overriding this overload hides the base's shorter one without progress, so the using
    // declaration below brings that one back.
    void updateIndicator(TabPagerViewController& pager, int from, int to, double progress,
                         bool changed) override {
        reports.push_back({from, to, progress, changed});
        NavTitleTabPagerViewController::updateIndicator(pager, from, to, progress, changed);
    }
    using NavTitleTabPagerViewController::updateIndicator;
    ViewControllers pages;
    std::vector<Report> reports;
};

class NavTitlePagerTest : public ::testing::Test {
  protected:
    // 9 points a character in the 18-point title font.
    NavTitlePagerTest() : measurer(std::make_shared<ui::FixedAdvanceTextMeasurer>(0.5)) {}

    // The pages go in before the pager is presented, since presenting loads the view and builds
    // the labels from them. The navigation controller must wrap the pager first, because loading
    // the view outside one is fatal.
    void present(std::vector<std::string> titles = {"Uno", "Dos", "Tres"}) {
        pager = ui::make<TitlePager>();
        for (auto& title : titles) pager->pages.push_back(ui::make<Page>(title));
        nav = ui::NavigationController::create(pager);
        window = presentInWindow(nav, ui::Size{320, 480});
    }
    ui::NavigationBar& bar() { return nav->navigationBar(); }
    const std::vector<std::shared_ptr<ui::Label>>& labels() { return pager->childTitleLabels(); }
    std::vector<double> alphas() {
        std::vector<double> result;
        for (const auto& label : labels()) result.push_back(label->alpha());
        return result;
    }
    void expectAlphas(const std::vector<double>& expected, const char* what) {
        const auto actual = alphas();
        // Stops this helper on a count mismatch, so the loop cannot read past the end of the
        // expected values.
        ASSERT_EQ(actual.size(), expected.size()) << what;
        for (std::size_t i = 0; i < actual.size(); ++i)
            EXPECT_NEAR(actual[i], expected[i], 1e-9) << what << " " << i;
    }
    double offset() { return pager->titleScrollView()->contentOffset().x; }
    // Labels, tags, offset and dots as the positioning places them for a distance `d`.
    void expectPlaced(double d, const char* what) {
        const double height = bar().frame().size.height;
        for (std::size_t i = 0; i < labels().size(); ++i) {
            const auto& label = labels()[i];
            const ui::Size size = label->intrinsicContentSize();
            const double index = static_cast<double>(i);
            EXPECT_EQ(label->frame(), (ui::Rect{d - size.width / 2 + index * d,
                                                (height - size.height) / 2 - 2, size.width, size.height}))
                << what << " " << i;
            EXPECT_EQ(label->tag(), static_cast<int>(i)) << what;
        }
        EXPECT_EQ(pager->titleScrollView()->contentOffset(), (ui::Point{d * pager->currentIndex(), 0}))
            << what;
        auto& dots = *pager->pageControl();
        EXPECT_EQ(dots.numberOfPages(), static_cast<int>(labels().size())) << what;
        EXPECT_EQ(dots.currentPage(), pager->currentIndex()) << what;
        const double rowWidth = 3.8 + (static_cast<double>(labels().size()) - 1) * 7.8;
        const ui::Rect frame = dots.frame();
        EXPECT_NEAR(frame.origin.x, d - rowWidth / 2, 1e-9) << what;
        EXPECT_NEAR(frame.size.width, rowWidth, 1e-9) << what;
        EXPECT_EQ(frame.origin.y, height - 10) << what;
        EXPECT_NEAR(frame.size.height, 3.8, 1e-9) << what;
    }

    // The scope and the measurer come before the pager and its window, so they are destroyed after
    // them and are still in place while those are torn down.
    UiTestScope scope;
    ui::ScopedTextMeasurer measurer;
    std::shared_ptr<TitlePager> pager;
    std::shared_ptr<ui::NavigationController> nav;
    std::shared_ptr<ui::Window> window;
};

TEST_F(NavTitlePagerTest, BuildsItsTitleViewInTheNavigationBar) {
    present();
    EXPECT_EQ(pager->pagerBehaviour(), TabPagerBehaviour::progressive(true, true));
    // The pager acts as its own delegate and data source, which is why the tests can pass it to
    // its own methods.
    EXPECT_EQ(pager->delegate(), std::static_pointer_cast<TabPagerDelegate>(pager));
    EXPECT_EQ(pager->datasource(), std::static_pointer_cast<TabPagerDataSource>(pager));
    const auto& title = pager->titleView();
    EXPECT_EQ(pager->navigationItem().titleView(), title);
    EXPECT_EQ(title->superview().get(), &bar());
    EXPECT_EQ(title->frame(), (ui::Rect{0, 0, 320, 44}));
    EXPECT_EQ(title->autoresizingMask(),
              ui::AutoresizingMask::flexibleWidth | ui::AutoresizingMask::flexibleHeight);
    // The labels' scroll view under the dots.
    ASSERT_EQ(title->subviews().size(), 2u);
    EXPECT_EQ(title->subviews()[0], pager->titleScrollView());
    EXPECT_EQ(title->subviews()[1], pager->pageControl());
    auto& scroll = *pager->titleScrollView();
    EXPECT_EQ(scroll.frame(), (ui::Rect{0, 0, 320, 44}));
    EXPECT_TRUE(scroll.isPagingEnabled);
    EXPECT_FALSE(scroll.isUserInteractionEnabled());
    EXPECT_FALSE(scroll.scrollsToTop);
    auto& dots = *pager->pageControl();
    EXPECT_NEAR(dots.dotSize(), 3.8, 1e-9);
    EXPECT_EQ(dots.dotSpacing(), 4);
    EXPECT_EQ(dots.dotColor(), ui::Color::white(1, 0.4));
    EXPECT_EQ(dots.selectedDotColor(), ui::Color::whiteColor());
    EXPECT_FALSE(dots.isUserInteractionEnabled());
    EXPECT_EQ(dots.backgroundColor(), ui::Color::clearColor());

    ASSERT_EQ(labels().size(), 3u);
    EXPECT_EQ(labels()[1]->text(), "Dos");
    EXPECT_EQ(labels()[0]->textColor(), ui::Color::whiteColor());
    EXPECT_EQ(labels()[0]->font(), ui::Font::systemFont(18));
    // The scroll report of the appearance fades the titles as computed, two distances away included.
    expectAlphas({1, 0, -1}, "at rest");
    // The bar's centre in the title view.
    expectPlaced(160, "at rest");
}

TEST_F(NavTitlePagerTest, TitlesSlideAndFadeWithASwipeEachWay) {
    present();
    // Forwards from page 0, a quarter of the way: d = 160.
    pager->updateIndicator(*pager, 0, 1, 0.25, false);
    EXPECT_EQ(offset(), 40);
    expectAlphas({0.75, 0.25, -0.75}, "forwards");
    // Backwards from page 2, half-way.
    pager->updateIndicator(*pager, 2, 1, 0.5, false);
    EXPECT_EQ(offset(), 240);
    expectAlphas({-0.5, 0.5, 0.5}, "backwards");
    // No move.
    pager->updateIndicator(*pager, 1, 1, 0.3, false);
    EXPECT_EQ(offset(), 160);
    expectAlphas({0, 1, 0}, "in place");

    // A drag of the pages drives the same steps.
    pager->reports.clear();
    auto& container = *pager->containerView();
    container.beginDrag();
    // The container is 320 wide, so dragging to 80 is a quarter of a page.
    container.dragTo({80, 0});
    ASSERT_FALSE(pager->reports.empty());
    const Report last = pager->reports.back();
    EXPECT_EQ(last, (Report{0, 1, 0.25, false}));
    EXPECT_EQ(offset(), 40);
    expectAlphas({0.75, 0.25, -0.75}, "dragged");
    // 500 / 320 is about 1.56 pages, past the middle between pages 1 and 2, so the current index
    // is already 2 while the drag goes on, and the dots follow it.
    container.dragTo({500, 0});
    EXPECT_EQ(pager->pageControl()->currentPage(), pager->currentIndex());
    EXPECT_EQ(pager->currentIndex(), 2);
    container.endDrag();
    // Gives the released drag time to settle on page 2, where the offset is 2 * 160.
    scope.advance(1);
    EXPECT_EQ(pager->currentIndex(), 2);
    EXPECT_EQ(offset(), 320);
    expectAlphas({-1, 0, 1}, "after the drag");
}

TEST_F(NavTitlePagerTest, AFrameChangeResetsTheAlphasALayoutPassKeepsThem) {
    present();
    // Leaves the titles in mid-swipe, with alphas that a reset would visibly change.
    pager->updateIndicator(*pager, 0, 1, 0.25, false);
    window->setNeedsLayout();
    pager->view()->setNeedsLayout();
    window->layoutIfNeeded();
    // Called directly as well, so positioning runs even if the layout pass had nothing to do. It
    // moves the offset from 40 back to that of the current page and leaves the alphas alone.
    pager->viewDidLayoutSubviews();
    expectAlphas({0.75, 0.25, -0.75}, "after a layout pass");
    expectPlaced(160, "after a layout pass");

    // A narrower title view: the scroll view follows its width and the current title shows alone.
    pager->titleView()->setFrame({0, 0, 240, 44});
    EXPECT_EQ(pager->titleScrollView()->frame(), (ui::Rect{0, 0, 240, 44}));
    // A reset gives the other titles 0, not the computed fade, which would put title 2 at -1.
    expectAlphas({1, 0, 0}, "after a frame change");
    // The distance is still 160: the title view starts at x 0 as before, and the bar's centre has
    // not moved.
    expectPlaced(160, "after a frame change");

    // A wider bar (a rotation) moves the titles by the new distance through the autoresizing.
    window->setFrame({0, 0, 480, 320});
    window->layoutIfNeeded();
    // The flexible width passes on the bar's growth of 160, so 240 becomes 400. The bar's centre
    // is now at 240, which is the new distance.
    EXPECT_EQ(pager->titleView()->frame().size.width, 400);
    expectPlaced(240, "wider bar");
}

TEST_F(NavTitlePagerTest, LandscapeUsesTheLandscapeFont) {
    present();
    // Just the reported orientation changes, not the window's size, so the distance stays 160.
    // Titles get narrower, though: at 15 points a character is 7.5 wide, and "Uno" starts at
    // 148.75 instead of 146.5.
    ui::Application::shared().setStatusBarOrientation(ui::InterfaceOrientation::landscapeRight);
    pager->viewDidLayoutSubviews();
    EXPECT_EQ(labels()[0]->font(), ui::Font::systemFont(15));
    expectPlaced(160, "landscape");
    pager->reloadTabPagerView();
    EXPECT_EQ(labels()[2]->font(), ui::Font::systemFont(15));
    ui::Application::shared().setStatusBarOrientation(ui::InterfaceOrientation::portraitUpsideDown);
    pager->viewDidLayoutSubviews();
    EXPECT_EQ(labels()[2]->font(), ui::Font::systemFont(18));
    // The orientation belongs to the shared application object and not to this fixture, so it is
    // put back at the end.
    ui::Application::shared().setStatusBarOrientation(ui::InterfaceOrientation::portrait);
}

TEST_F(NavTitlePagerTest, SettingsTakeEffectWhereTheyAreRead) {
    present();
    // Has to be a reference: the assignments below must reach the pager's own settings, not a
    // copy.
    auto& style = pager->settings().style;
    style.dotColor = ui::Color::redColor();
    style.titleColor = ui::Color::grayColor();
    style.portraitTitleFont = ui::Font::boldSystemFont(20);
    // Positioning reads the font on each pass, but the title colour is applied on a reload, so
    // after this call the labels have the new font and the old colour.
    pager->viewDidLayoutSubviews();
    EXPECT_EQ(labels()[0]->font(), ui::Font::boldSystemFont(20));
    EXPECT_EQ(labels()[0]->textColor(), ui::Color::whiteColor());
    pager->reloadTabPagerView();
    EXPECT_EQ(labels()[0]->textColor(), ui::Color::grayColor());
    // The dots keep the colours they were made with.
    EXPECT_EQ(pager->pageControl()->dotColor(), ui::Color::white(1, 0.4));
}

TEST_F(NavTitlePagerTest, OneUntitledChildStillGetsALabelAndADot) {
    class Untitled : public ui::ViewController, public IndicatorInfoProvider {
      public:
        IndicatorInfo indicatorInfo(TabPagerViewController&) override { return {}; }
    };
    pager = ui::make<TitlePager>();
    pager->pages = {ui::make<Untitled>()};
    nav = ui::NavigationController::create(pager);
    window = presentInWindow(nav, ui::Size{320, 480});
    ASSERT_EQ(labels().size(), 1u);
    EXPECT_FALSE(labels()[0]->text());
    // Without text the label has no width, so its left edge falls exactly on the distance.
    EXPECT_EQ(labels()[0]->frame().origin.x, 160);
    EXPECT_EQ(pager->pageControl()->numberOfPages(), 1);
    expectPlaced(160, "one page");
}

// Progress divided by a distance of zero would give alphas that are not numbers, and a negative
// one would slide titles the wrong way. In both cases the pager falls back to offset 0 and a plain
// 1 or 0 per title.
TEST_F(NavTitlePagerTest, ADistanceThatIsNotAFinitePositiveNumberShowsTheCurrentTitleAlone) {
    present();
    struct Case {
        const char* name;
        ui::Rect titleFrame;  // in the bar, whose centre is at x 160
    };
    // The distance is the bar's centre less the title view's x: 160 - 160 = 0, and 160 - 400 =
    // -240.
    const Case cases[] = {
        {"zero", {160, 0, 320, 44}},
        {"negative", {400, 0, 320, 44}},
    };
    for (const auto& c : cases) {
        pager->titleView()->setFrame(c.titleFrame);
        pager->updateIndicator(*pager, 0, 1, 0.25, false);
        EXPECT_EQ(offset(), 0) << c.name;
        expectAlphas({1, 0, 0}, c.name);
        for (const auto& label : labels()) {
            EXPECT_TRUE(std::isfinite(label->frame().origin.x)) << c.name;
            EXPECT_TRUE(std::isfinite(label->alpha())) << c.name;
        }
    }
    // Positioning with such a distance leaves no offset either.
    pager->viewDidLayoutSubviews();
    EXPECT_EQ(offset(), 0);
}

TEST_F(NavTitlePagerTest, NothingMovesOutsideANavigationControllerOrBeforeTheViewLoads) {
    auto loose = ui::make<TitlePager>();
    loose->pages = makePages(2);
    loose->reloadTabPagerView();  // before the view: nothing of the bar is touched
    EXPECT_TRUE(loose->childTitleLabels().empty());
    loose->updateIndicator(*loose, 0, 1, 0.5, false);
    // Neither call may load the view as a side effect; here that would be fatal, as this pager has
    // no navigation controller.
    EXPECT_FALSE(loose->isViewLoaded());
}

TEST_F(NavTitlePagerTest, ItsTitleViewOutlivesItQuietly) {
    present();
    // This extra reference keeps the title view alive after its pager has gone.
    auto title = pager->titleView();
    nav->setViewControllers({ui::make<ui::ViewController>()}, false);
    // Lets pending work finish first, as it may still hold the pager that was just replaced.
    scope.runUntilIdle();
    std::weak_ptr<TitlePager> weak = pager;
    pager.reset();
    title->setFrame({0, 0, 100, 44});  // nobody observes it any more
    // The fixture's pointer was the last owner, so neither the title view nor the pager's role as
    // its own delegate and data source keeps it alive.
    EXPECT_FALSE(weak.lock());
}

using NavTitlePagerDeathTest = NavTitlePagerTest;

TEST_F(NavTitlePagerDeathTest, StopsOutsideANavigationControllerAndOnPlainReports) {
    auto loose = ui::make<TitlePager>();
    loose->pages = makePages(2);
    // The statement runs in a child process, so the test itself carries on after the fatal stop
    // and can go on to present a proper pager.
    EXPECT_DEATH(loose->view(),
                 "Fatal error: NavTitleTabPagerViewController should be embedded in a "
                 "UINavigationController");
    present();
    // The overload without progress has no place in a pager that reports progressively. It stops
    // with an empty message, hence the line break straight after the prefix.
    EXPECT_DEATH(pager->updateIndicator(*pager, 0, 1), "Fatal error: \n");
}

}  // namespace
}  // namespace tarvo::testing
