/*
 * Runs the generic button bar pager in a fake window and checks its strip: cell contents, insets,
 * tab widths, bar movement, callbacks and fatal errors. A test fills a pager with make(), changes
 * its settings, then calls present(), which lays it out at 320 by 480 points. Only after that do
 * the bar(), tab() and cell() helpers have a laid-out strip to read. Page changes come from
 * scrolling the container, tapping a tab or calling the indicator update directly, and are
 * observed through callbacks, bar frames and the recorded animations.
 */
#include "tarvo/pager/BaseButtonBarTabPagerViewController.h"

#include <gtest/gtest.h>

#include <string>

#include "tarvo/pager/ExampleBaseButtonBarTabPagerViewController.h"
#include "tarvo/platform/ui/Animation.h"
#include "tarvo/platform/ui/ImageContext.h"
#include "tarvo/platform/ui/TextMeasurer.h"
#include "tarvo/platform/ui/Window.h"
#include "tests/pager/PagerTestSupport.h"
#include "tests/support/ui/Interaction.h"
#include "tests/support/ui/UiTestScope.h"

namespace tarvo::testing {
namespace {

using CellPtr = std::shared_ptr<ButtonBarViewCell>;

// Hands the pager whatever the test put into pages. The using-declaration keeps the base overloads
// of viewControllers visible, which the override would otherwise hide by name.
class ExamplePager : public ExampleBaseButtonBarTabPagerViewController {
  public:
    using ExampleBaseButtonBarTabPagerViewController::viewControllers;
    ViewControllers viewControllers(TabPagerViewController&) override { return pages; }
    ViewControllers pages;
};

// The generic pager with its own cell class and no cell filling of its own.
class BarePager : public BaseButtonBarTabPagerViewController<ButtonBarViewCell> {
  public:
    // The spec is set during construction because loading the view without one is fatal, as the
    // last death test shows. A fixed 60 points per tab lets this pager get past measuring and as
    // far as filling its cells.
    void didConstruct() override {
        BaseButtonBarTabPagerViewController::didConstruct();
        setButtonBarItemSpec(
            ButtonBarItemSpec<ButtonBarViewCell>::cellClass([](const IndicatorInfo&) { return 60.0; }));
    }
    using BaseButtonBarTabPagerViewController::viewControllers;
    ViewControllers viewControllers(TabPagerViewController&) override { return pages; }
    ViewControllers pages;
};

// Holds one pager and one window at a time. Calling make() and present() again within a test
// replaces both, so the helpers then read the new strip; a layout or cell pointer fetched earlier
// still belongs to the old one.
class GenericPagerTest : public ::testing::Test {
  protected:
    // Every character is 9 points wide in the 18-point tab font, 10 in a 20-point one.
    GenericPagerTest() : measurer(std::make_shared<ui::FixedAdvanceTextMeasurer>(0.5)) {}

    // Only builds the pager and its pages. Showing it is left to present(), so that a test can set
    // style, behaviour and callbacks first.
    std::shared_ptr<ExamplePager> make(const std::vector<std::string>& titles) {
        pager = ui::make<ExamplePager>();
        for (const auto& title : titles) pager->pages.push_back(ui::make<Page>(title));
        return pager;
    }
    void present() { window = presentInWindow(pager, ui::Size{320, 480}); }
    ButtonBarView& bar() { return *pager->buttonBarView(); }
    // Reads the frame from the layout, so it also works for tabs scrolled out of sight. The index
    // must name an existing tab, since the result is dereferenced unchecked.
    ui::Rect tab(int i) { return bar().layoutAttributesForItem(ui::IndexPath::forItem(i))->frame; }
    ui::Rect barFrame() { return bar().selectedBar()->frame(); }
    // Null when the strip has no cell for that tab, for instance off screen, and also when the
    // cell is of another class.
    CellPtr cell(int i) { return std::dynamic_pointer_cast<ButtonBarViewCell>(bar().cellForItem({0, i})); }
    // Gives -1 for a null cell and -2 for a cell the strip cannot place, so a failed comparison
    // tells the two apart.
    int itemOf(const CellPtr& c) {
        if (!c) return -1;
        auto path = bar().indexPathForCell(*c);
        return path ? static_cast<int>(path->item) : -2;
    }
    // Looks through what was recorded since the last clearRecorded(), so clear the record just
    // before the action under test.
    bool selectedBarAnimated() {
        for (const auto& animation : ui::Animation::recorded())
            if (animation->view() == bar().selectedBar()) return true;
        return false;
    }
    std::vector<double> widths() {
        std::vector<double> result;
        for (int i = 0; i < bar().numberOfItems(0); ++i) result.push_back(tab(i).size.width);
        return result;
    }

    // Declaration order matters: members are destroyed in reverse, so the window and the pager go
    // first, while the fake text measurer and the test scope are still in place.
    UiTestScope scope;
    ui::ScopedTextMeasurer measurer;
    std::shared_ptr<ExamplePager> pager;
    std::shared_ptr<ui::Window> window;
};

TEST_F(GenericPagerTest, TheExampleFillsItsTabsFromTheChildren) {
    make({"Uno", "Dos"});
    auto image = ui::ImageContext({10, 10}).image();
    auto highlighted = ui::ImageContext({10, 10}).image();
    class ImagePage : public Page {
      public:
        ImagePage(std::shared_ptr<ui::Image> a, std::shared_ptr<ui::Image> b)
            : a_(std::move(a)), b_(std::move(b)) {}
        IndicatorInfo indicatorInfo(TabPagerViewController&) override {
            // A page with no title, only images: its cell must end up with an empty label and both
            // images set.
            return IndicatorInfo(std::nullopt, a_, b_);
        }

      private:
        std::shared_ptr<ui::Image> a_, b_;
    };
    pager->pages.push_back(ui::make<ImagePage>(image, highlighted));
    // Checked before present(): the spec already exists when the view has not been shown.
    ASSERT_TRUE(pager->buttonBarItemSpec());
    ASSERT_TRUE(pager->buttonBarItemSpec()->asNibFile());
    EXPECT_EQ(pager->buttonBarItemSpec()->asNibFile()->nibName, "ButtonCell");
    present();
    ASSERT_TRUE(cell(0) && cell(1) && cell(2));
    EXPECT_EQ(cell(0)->label()->text(), "Uno");
    EXPECT_EQ(cell(1)->label()->text(), "Dos");
    EXPECT_FALSE(cell(2)->label()->text());
    EXPECT_EQ(cell(2)->imageView()->image(), image);
    EXPECT_EQ(cell(2)->imageView()->highlightedImage(), highlighted);
    // The pager itself writes no font or colour: the cell keeps its layout's.
    EXPECT_EQ(cell(0)->label()->font(), ui::Label::create()->font());
    // The title width plus 8 on each side; the same margin once the pager is gone.
    const auto& width = pager->buttonBarItemSpec()->weight();
    // Three characters of 9 points give 27, plus 2 x 8 makes 43. With the margin lowered to 2 the
    // same function gives 31, so it reads the settings on each call and not once.
    EXPECT_EQ(width(IndicatorInfo("Uno")), 27 + 16);
    pager->settings().style.buttonBarItemLeftRightMargin = 2;
    EXPECT_EQ(width(IndicatorInfo("Uno")), 27 + 4);

    // A pager that is gone leaves the label's own font and a margin of 8.
    auto gone = ui::make<ExamplePager>();
    // The spec is copied so that its width function outlives the pager. It must cope with the
    // pager having been destroyed and must not keep it alive.
    auto spec = *gone->buttonBarItemSpec();
    gone.reset();
    auto label = ui::Label::create();
    label->setText("Uno");
    EXPECT_EQ(spec.weight()(IndicatorInfo("Uno")), label->intrinsicContentSize().width + 16);
}

TEST_F(GenericPagerTest, ASelfBuiltStripHasSideInsetsAndKeepsItsOwnVerticalAlignment) {
    make({"A", "B"});
    // Chosen to differ from the strip's own value, so the checks below prove that this setting is
    // not passed on: the bar stays at 44 - 5 = 39, where top would put it at 0.
    pager->settings().style.selectedBarVerticalAlignment = SelectedBarVerticalAlignment::top;
    present();
    auto flow = std::dynamic_pointer_cast<ui::CollectionViewFlowLayout>(bar().collectionViewLayout());
    ASSERT_TRUE(flow);
    EXPECT_EQ(flow->sectionInset(), (ui::EdgeInsets{0, 35, 0, 35}));
    EXPECT_EQ(bar().frame(), (ui::Rect{0, 0, 320, 44}));
    // The pages get what the strip leaves: 480 - 44 = 436.
    EXPECT_EQ(pager->containerView()->frame(), (ui::Rect{0, 44, 320, 436}));
    EXPECT_EQ(bar().selectedBarVerticalAlignment, SelectedBarVerticalAlignment::bottom);
    EXPECT_EQ(barFrame().origin.y, 39);
    EXPECT_EQ(bar().backgroundColor(), (ui::Color{1, 0.5, 0, 1}));

    // Insets from the style win over the 35.
    make({"A", "B"});
    pager->settings().style.buttonBarLeftContentInset = 4;
    pager->settings().style.buttonBarRightContentInset = 6;
    present();
    flow = std::dynamic_pointer_cast<ui::CollectionViewFlowLayout>(bar().collectionViewLayout());
    EXPECT_EQ(flow->sectionInset(), (ui::EdgeInsets{0, 4, 0, 6}));
}

TEST_F(GenericPagerTest, AConnectedStripKeepsItsDelegateAndAlignment) {
    class Other : public ui::CollectionViewDelegate {};
    auto other = std::make_shared<Other>();
    make({"A", "B"});
    auto flow = ui::CollectionViewFlowLayout::create();
    auto strip = ButtonBarView::create({0, 0, 320, 30}, flow);
    strip->setDelegate(other);
    strip->selectedBarVerticalAlignment = SelectedBarVerticalAlignment::middle;
    // Must happen before present(), so that the pager finds a strip when its view loads and builds
    // none. It then becomes the data source but leaves the delegate, the insets, the alignment and
    // the position of the pages alone.
    pager->setButtonBarView(strip);
    present();
    EXPECT_EQ(bar().delegate(), other);
    EXPECT_EQ(bar().dataSource(), std::static_pointer_cast<ui::CollectionViewDataSource>(pager));
    EXPECT_EQ(flow->sectionInset(), ui::EdgeInsets{});
    EXPECT_EQ(barFrame().origin.y, 12.5);  // (30 - 5) / 2
    EXPECT_EQ(pager->containerView()->frame().origin.y, 0);
}

TEST_F(GenericPagerTest, WidthsStretchAsTheTitleTabPagersDo) {
    struct Case {
        const char* name;
        std::vector<int> titleLengths;  // 10 points a character, no margin
        double lineSpacing;
        double inset;
        std::vector<double> expected;
    };
    // With 320 points and two tabs the fair share is 160. Minimum widths 200 and 50: the first
    // exceeds its share and keeps 200, leaving 120 for the other. 200 and 150 add up to 350, so
    // nothing stretches. In the last case two gaps of 10 and two insets of 5 leave 320 - 30 = 290
    // for three tabs.
    const Case cases[] = {
        {"one large tab keeps its width", {20, 5}, 0, 0, {200, 120}},
        {"equal share", {10, 10}, 0, 0, {160, 160}},
        {"too wide to stretch", {20, 15}, 0, 0, {200, 150}},
        {"spacing and insets", {5, 6, 7}, 10, 5, {290.0 / 3, 290.0 / 3, 290.0 / 3}},
    };
    for (const auto& c : cases) {
        std::vector<std::string> titles;
        for (int length : c.titleLengths) titles.emplace_back(static_cast<std::size_t>(length), 'x');
        make(titles);
        auto& style = pager->settings().style;
        // Half of 20 is 10 points a character, which with a zero margin makes a title's length
        // times ten its minimum width.
        style.buttonBarItemFont = ui::Font::systemFont(20);
        style.buttonBarItemLeftRightMargin = 0;
        style.buttonBarMinimumLineSpacing = c.lineSpacing;
        style.buttonBarLeftContentInset = c.inset;
        style.buttonBarRightContentInset = c.inset;
        present();
        const auto actual = widths();
        ASSERT_EQ(actual.size(), c.expected.size()) << c.name;
        for (std::size_t i = 0; i < actual.size(); ++i) EXPECT_NEAR(actual[i], c.expected[i], 1e-9) << c.name;
    }
    // Fill off: the minimum widths stand.
    make({"xxxxx", "xxxxx"});
    pager->settings().style.buttonBarItemFont = ui::Font::systemFont(20);
    pager->settings().style.buttonBarItemLeftRightMargin = 0;
    pager->settings().style.buttonBarItemsShouldFillAvailableWidth = false;
    present();
    EXPECT_EQ(widths(), (std::vector<double>{50, 50}));
}

TEST_F(GenericPagerTest, PlainPageChangesMoveTheStripAnimated) {
    make({"A", "B", "C"});
    // Switches off progressive updates, so page changes arrive through the plain callback set
    // below.
    pager->setPagerBehaviour(TabPagerBehaviour::common());
    std::vector<std::pair<int, int>> changes;
    pager->setChangeCurrentIndex([this, &changes](CellPtr oldCell, CellPtr newCell, bool animated) {
        // Calls without animation are dropped, leaving the moves from one tab to another.
        if (animated) changes.emplace_back(itemOf(oldCell), itemOf(newCell));
    });
    present();
    ui::Animation::clearRecorded();
    // One page is 320 points wide, so this offset lands exactly on page 1.
    pager->containerView()->setContentOffset({320, 0});
    EXPECT_EQ(bar().selectedIndex, 1);
    EXPECT_TRUE(selectedBarAnimated());
    ASSERT_FALSE(changes.empty());
    EXPECT_EQ(changes.back(), (std::pair<int, int>{0, 1}));
}

TEST_F(GenericPagerTest, ATapSuspendsProgressUpdatesUntilThePagesStopScrolling) {
    make({"A", "B", "C"});
    struct Call {
        int oldItem, newItem;
        double progress;
        bool animated;
    };
    std::vector<Call> calls;
    pager->setChangeCurrentIndexProgressive([&](CellPtr o, CellPtr n, double p, bool, bool a) {
        calls.push_back({itemOf(o), itemOf(n), p, a});
    });
    present();
    calls.clear();
    const ui::Rect target = tab(2);
    // Aims at the middle of tab 2, half way down the 44-point strip. The tap must report the move
    // once, complete and animated, before the pages have scrolled.
    ASSERT_TRUE(tap(*window, {target.midX(), 22}));
    EXPECT_EQ(bar().selectedIndex, 2);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].oldItem, 0);
    EXPECT_EQ(calls[0].newItem, 2);
    EXPECT_EQ(calls[0].progress, 1);
    EXPECT_TRUE(calls[0].animated);
    calls.clear();
    // Thirty frames make half a second, long enough for the page scroll to finish. Checking each
    // frame catches a bar that is pulled back by the scroll and only ends in the right place.
    for (int frame = 0; frame < 30; ++frame) {
        scope.advance(1.0 / 60);
        EXPECT_EQ(barFrame().origin.x, target.origin.x);
    }
    EXPECT_TRUE(calls.empty());
    EXPECT_EQ(pager->currentIndex(), 2);
    // Once the scroll animation has ended, a swipe moves the strip again.
    pager->containerView()->beginDrag();
    // 560 / 320 = 1.75, between pages 1 and 2, so the bar has to leave tab 2.
    pager->containerView()->dragTo({560, 0});
    EXPECT_FALSE(calls.empty());
    EXPECT_NE(barFrame().origin.x, target.origin.x);
    pager->containerView()->endDrag();
    scope.advance(0.5);

    // The current tab does nothing at all.
    calls.clear();
    ui::Animation::clearRecorded();
    bar().tapItem({0, pager->currentIndex()});
    EXPECT_TRUE(calls.empty());
    EXPECT_TRUE(ui::Animation::recorded().empty());
}

TEST_F(GenericPagerTest, TheCallbacksGetOnlyTabsOnScreen) {
    make({"Pestaña 0", "Pestaña 1", "Pestaña 2", "Pestaña 3", "Pestaña 4", "Pestaña 5", "Pestaña 6"});
    std::vector<std::pair<int, int>> cells;
    pager->setChangeCurrentIndexProgressive([&](CellPtr o, CellPtr n, double, bool, bool animated) {
        if (animated) cells.emplace_back(itemOf(o), itemOf(n));
    });
    present();
    // Seven tabs of 106 points: the last ones lie past the strip's right edge.
    ASSERT_FALSE(bar().cellForItem({0, 6}));
    const auto visibleBefore = bar().indexPathsForVisibleItems();
    cells.clear();
    // Page 0 is still current, so its cell is passed as the new one and tab 6, the other end of
    // the move, as the old one. Having no cell, tab 6 arrives as null and is recorded as -1.
    pager->updateIndicator(*pager, 0, 6, 0, false);
    ASSERT_EQ(cells.size(), 1u);
    EXPECT_EQ(cells[0], (std::pair<int, int>{-1, 0}));  // no cell for tab 6, and none made for it
    EXPECT_FALSE(bar().cellForItem({0, 6}));
    EXPECT_EQ(bar().indexPathsForVisibleItems(), visibleBefore);
}

TEST_F(GenericPagerTest, TheAppearingFlagLastsFromWillAppearToDidAppear) {
    make({"A", "B"});
    class Watch : public ExamplePager {
      public:
        void viewDidLayoutSubviews() override {
            ExamplePager::viewDidLayoutSubviews();
            // Collected with |= because layout may run more than once, and one pass while
            // appearing is enough.
            appearingSeen |= isViewAppearing();
        }
        bool appearingSeen = false;
    };
    auto watch = ui::make<Watch>();
    watch->pages = makePages(2);
    auto w = presentInWindow(watch, ui::Size{320, 480});
    EXPECT_TRUE(watch->appearingSeen);
    EXPECT_FALSE(watch->isViewAppearing());
}

using GenericPagerDeathTest = GenericPagerTest;

// EXPECT_DEATH runs its statement in a child process, so the pagers in this test process go on
// unaffected. Each case needs its own broken setup, since the first fatal error ends the child.
TEST_F(GenericPagerDeathTest, TheBaseCellHookAndAWrongCellClassStop) {
    auto bare = ui::make<BarePager>();
    bare->pages = makePages(2);
    EXPECT_DEATH(presentInWindow(bare, ui::Size{320, 480}),
                 "Fatal error: You must override this method to set up ButtonBarView cell accordingly");

    class WrongCells : public ExamplePager {
      public:
        void viewDidLoad() override {
            ExamplePager::viewDidLoad();
            // Registered after the base has loaded, under the same identifier, so this class
            // replaces the proper one.
            buttonBarView()->registerCell([] { return ui::make<ui::CollectionViewCell>(); }, "Cell");
        }
    };
    auto wrong = ui::make<WrongCells>();
    wrong->pages = makePages(2);
    EXPECT_DEATH(presentInWindow(wrong, ui::Size{320, 480}),
                 "Fatal error: UICollectionViewCell should be or extend from ButtonBarViewCell");

    make({"A", "B"});
    present();
    // Two tabs were measured, so index 5 has no width. Asking the pager directly goes past the
    // strip, which would not request a row it lacks.
    EXPECT_DEATH(pager->sizeForItemAt(bar(), *bar().collectionViewLayout(), {0, 5}),
                 "Fatal error: cachedCellWidths for 5 must not be nil");

    // No item spec when the view loads.
    class NoSpec : public BaseButtonBarTabPagerViewController<ButtonBarViewCell> {
      public:
        using BaseButtonBarTabPagerViewController::viewControllers;
        ViewControllers viewControllers(TabPagerViewController&) override { return makePages(1); }
    };
    auto noSpec = ui::make<NoSpec>();
    // Asking for the view is enough to load it; no window is needed.
    EXPECT_DEATH(noSpec->view(), "Fatal error: Unexpectedly found nil");
}

}  // namespace
}  // namespace tarvo::testing
