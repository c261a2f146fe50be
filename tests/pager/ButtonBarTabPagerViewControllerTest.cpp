/*
 * Exercises the button bar pager end to end: building the strip, sizing its tabs, moving the
 * selection bar with swipes and taps, and filling its cells. Tests set titles, style and callbacks
 * on a pager made by make(), then present() loads it into a 320 by 480 window. From there they
 * scroll, tap or reload and compare frames with worked-out numbers, while recordProgress() logs
 * callbacks into the fixture's calls. Strip-level style has to be set before present(), because
 * later changes to it have no effect; per-tab colours are read again on a reload.
 */
#include "tarvo/pager/ButtonBarTabPagerViewController.h"

#include <gtest/gtest.h>

#include "tarvo/platform/ui/Animation.h"
#include "tarvo/platform/ui/TextMeasurer.h"
#include "tarvo/platform/ui/Window.h"
#include "tests/pager/PagerTestSupport.h"
#include "tests/support/ui/Interaction.h"
#include "tests/support/ui/UiTestScope.h"

namespace tarvo::testing {
namespace {

using CellPtr = std::shared_ptr<ButtonBarViewCell>;

// One progressive callback with its cells replaced by item numbers, so that whole calls can be
// compared and printed. The doubles are compared exactly, which works here because the expected
// progress values are 1 and 0.25. GoogleTest finds PrintTo by argument lookup and uses it in
// failure messages.
struct ProgressCall {
    int oldItem;  // -1 for no cell
    int newItem;
    double progress;
    bool changed;
    bool animated;
    friend bool operator==(const ProgressCall&, const ProgressCall&) = default;
    friend void PrintTo(const ProgressCall& c, std::ostream* out) {
        *out << "{" << c.oldItem << ", " << c.newItem << ", " << c.progress << ", " << c.changed << ", "
             << c.animated << "}";
    }
};

// Keeps the current pager, its window and the recorded calls. Members are destroyed in reverse
// order of declaration, so the window and the pager are gone before the measurer and the scope
// they were used under.
class ButtonBarPagerTest : public ::testing::Test {
  protected:
    // Every character is 9 points wide in the default 18-point tab font.
    ButtonBarPagerTest() : measurer(std::make_shared<ui::FixedAdvanceTextMeasurer>(0.5)) {}

    // Replaces the pager but not the window; the bar helpers make sense again after the next
    // present().
    std::shared_ptr<TabsPager> make(const std::vector<std::string>& titles) {
        pager = ui::make<TabsPager>();
        for (const auto& title : titles) pager->pages.push_back(ui::make<Page>(title));
        return pager;
    }
    void present() { window = presentInWindow(pager, ui::Size{320, 480}); }
    ButtonBarView& bar() { return *pager->buttonBarView(); }
    ui::Rect tab(int i) { return bar().layoutAttributesForItem(ui::IndexPath::forItem(i))->frame; }
    ui::Rect barFrame() { return bar().selectedBar()->frame(); }
    // A cell that exists but has no place in the strip gives -2, which keeps it distinct from the
    // -1 of a missing cell.
    int itemOf(const CellPtr& cell) {
        if (!cell) return -1;
        auto path = bar().indexPathForCell(*cell);
        return path ? static_cast<int>(path->item) : -2;
    }
    // Cells are turned into item numbers during the call, because a cell may later be reused for
    // another tab. Install this after present() to leave out the calls made while the strip is
    // first filled.
    void recordProgress() {
        pager->setChangeCurrentIndexProgressive(
            [this](CellPtr oldCell, CellPtr newCell, double progress, bool changed, bool animated) {
                calls.push_back({itemOf(oldCell), itemOf(newCell), progress, changed, animated});
            });
    }

    UiTestScope scope;
    ui::ScopedTextMeasurer measurer;
    std::shared_ptr<TabsPager> pager;
    std::shared_ptr<ui::Window> window;
    std::vector<ProgressCall> calls;
};

TEST_F(ButtonBarPagerTest, BuildsItsStripAboveThePages) {
    make({"Uno", "Dos"});
    present();
    EXPECT_EQ(bar().frame(), (ui::Rect{0, 0, 320, 44}));
    EXPECT_EQ(pager->containerView()->frame(), (ui::Rect{0, 44, 320, 436}));
    EXPECT_EQ(bar().backgroundColor(), (ui::Color{1, 0.5, 0, 1}));
    EXPECT_EQ(bar().selectedBar()->backgroundColor(), ui::Color::blackColor());
    EXPECT_EQ(bar().selectedBarHeight(), 5);
    // The pager serves as the strip's delegate and also as its own delegate and data source, which
    // is why a subclass only has to override methods.
    EXPECT_EQ(bar().delegate(), std::static_pointer_cast<ui::CollectionViewDelegate>(pager));
    EXPECT_EQ(pager->delegate(), std::static_pointer_cast<TabPagerDelegate>(pager));
    EXPECT_EQ(pager->datasource(), std::static_pointer_cast<TabPagerDataSource>(pager));
    ASSERT_TRUE(pager->buttonBarItemSpec());
    ASSERT_TRUE(pager->buttonBarItemSpec()->asNibFile());
    EXPECT_EQ(pager->buttonBarItemSpec()->asNibFile()->nibName, "ButtonCell");
    // The tabs are laid out and configured.
    ASSERT_EQ(bar().visibleCells().size(), 2u);
    auto cell = std::dynamic_pointer_cast<ButtonBarViewCell>(bar().cellForItem({0, 1}));
    ASSERT_TRUE(cell);
    EXPECT_EQ(cell->label()->text(), "Dos");
    EXPECT_EQ(cell->label()->font(), ui::Font::systemFont(18));
    // The bar sits at the bottom, 44 - 5 = 39, and starts out as wide as the first tab.
    EXPECT_EQ(barFrame(), (ui::Rect{0, 39, tab(0).size.width, 5}));
}

TEST_F(ButtonBarPagerTest, TabWidthsFromTitles) {
    make({"Ab", "Abc"});
    // With filling off, the tabs show their bare minimum widths, which makes the measuring
    // visible.
    pager->settings().style.buttonBarItemsShouldFillAvailableWidth = false;
    present();
    EXPECT_EQ(tab(0), (ui::Rect{0, 0, 34, 44}));        // 2 x 9 + 2 x 8
    EXPECT_EQ(tab(1), (ui::Rect{34 + 10, 0, 43, 44}));  // the layout's own spacing of 10
}

TEST_F(ButtonBarPagerTest, TabsStretchToFillTheStrip) {
    make({"Ab", "Abc"});
    pager->settings().style.buttonBarMinimumLineSpacing = 0;
    present();
    EXPECT_EQ(tab(0).size.width, 160);
    EXPECT_EQ(tab(1), (ui::Rect{160, 0, 160, 44}));

    // A wide tab keeps its width; the others share the rest.
    make({std::string(25, 'x'), "Ab"});
    pager->settings().style.buttonBarMinimumLineSpacing = 0;
    present();
    EXPECT_EQ(tab(0).size.width, 241);
    EXPECT_EQ(tab(1), (ui::Rect{241, 0, 79, 44}));

    // Too wide to fit: nothing stretches and the strip scrolls.
    make({std::string(25, 'x'), std::string(25, 'y')});
    // The line spacing is left unset here, so the layout's 10 applies: tab 1 starts at 241 + 10 =
    // 251, and the content is 492 wide in a strip of 320.
    present();
    EXPECT_EQ(tab(1), (ui::Rect{251, 0, 241, 44}));
    EXPECT_GT(bar().contentSize().width, 320);
}

TEST_F(ButtonBarPagerTest, TheCheckoutLook) {
    make({"Tarjetas", ""});
    // A reference, not a copy: the writes further down, after present(), have to reach the pager's
    // live settings.
    auto& style = pager->settings().style;
    style.buttonBarItemTitleColor = ui::Color{0, 0, 0, 1};
    style.buttonBarItemBackgroundColor = ui::Color::whiteColor();
    style.buttonBarItemFont = ui::Font::boldSystemFont(16);
    style.buttonBarItemLeftRightMargin = 0;
    style.buttonBarItemsShouldFillAvailableWidth = true;
    style.selectedBarHeight = 0.1;
    style.buttonBarMinimumLineSpacing = 1;
    style.buttonBarLeftContentInset = 0;
    style.buttonBarRightContentInset = 0;
    style.buttonBarHeight = 10;
    present();
    EXPECT_EQ(bar().frame().size.height, 10);
    EXPECT_EQ(pager->containerView()->frame().origin.y, 10);
    // One gap of 1 leaves 319 points for two tabs. The empty title has a minimum width of 0 and
    // still gets an equal half, because neither title exceeds 159.5.
    EXPECT_EQ(tab(0).size.width, 159.5);
    EXPECT_EQ(tab(1).origin.x, 160.5);
    // The bar's top is 10 - 0.1 = 9.9.
    EXPECT_EQ(barFrame(), (ui::Rect{0, 9.9, 159.5, 0.1}));

    // Per-tab colours written later show after the strip reloads.
    style.buttonBarItemTitleColor = ui::Color::redColor();
    style.buttonBarItemBackgroundColor = ui::Color::grayColor();
    bar().reloadData();
    // The reload alone need not have produced new cells yet; forcing the layout makes sure the
    // cell fetched next is a fresh one.
    bar().layoutIfNeeded();
    auto cell = std::dynamic_pointer_cast<ButtonBarViewCell>(bar().cellForItem({0, 0}));
    ASSERT_TRUE(cell);
    EXPECT_EQ(cell->label()->textColor(), ui::Color::redColor());
    EXPECT_EQ(cell->backgroundColor(), ui::Color::grayColor());
    // The background goes on both the cell and its content view, so neither can cover the other
    // with an old colour.
    EXPECT_EQ(cell->contentView()->backgroundColor(), ui::Color::grayColor());
    // Strip-level fields written later change nothing.
    style.selectedBarHeight = 7;
    bar().setNeedsLayout();
    bar().layoutIfNeeded();
    EXPECT_EQ(barFrame().size.height, 0.1);
}

TEST_F(ButtonBarPagerTest, SelectedBarFollowsASwipe) {
    make({"A", "B", "C"});
    present();
    // (320 - 2 x 10) / 3 = 100 each, at 0, 110, 220.
    ASSERT_EQ(tab(1), (ui::Rect{110, 0, 100, 44}));
    auto& container = *pager->containerView();
    container.beginDrag();
    // A quarter of a page, 80 / 320, moves the bar a quarter of the 110 points between tab
    // origins: 27.5.
    container.dragTo({80, 0});
    EXPECT_EQ(barFrame(), (ui::Rect{27.5, 39, 100, 5}));
    EXPECT_EQ(bar().selectedIndex, 0);
    // 200 / 320 = 0.625 puts the bar at 68.75. Being past the half-way point, the strip now counts
    // tab 1 as selected although the bar is still between the tabs.
    container.dragTo({200, 0});
    EXPECT_EQ(barFrame(), (ui::Rect{68.75, 39, 100, 5}));
    EXPECT_EQ(bar().selectedIndex, 1);
    // Before the first page there is no neighbour to measure against, so the bar moves by its own
    // width: -40 / 320 x 100 = -12.5, and not by the step of 110.
    container.dragTo({-40, 0});
    EXPECT_EQ(barFrame(), (ui::Rect{-12.5, 39, 100, 5}));  // sliding off the left edge
    container.endDrag();
    // Gives the pages time to spring back, after which the bar must be exactly on tab 0 again.
    scope.advance(0.5);
    EXPECT_EQ(barFrame(), (ui::Rect{0, 39, 100, 5}));
}

TEST_F(ButtonBarPagerTest, TappingATabMovesThePages) {
    make({"A", "B", "C"});
    present();
    recordProgress();
    // Drops what was recorded while the view was being shown, so that an animation of the bar can
    // only come from the tap.
    ui::Animation::clearRecorded();
    ASSERT_TRUE(tap(*window, {270, 22}));  // tab 2
    EXPECT_EQ(bar().selectedIndex, 2);
    EXPECT_EQ(barFrame(), (ui::Rect{220, 39, 100, 5}));
    bool barAnimated = false;
    for (const auto& animation : ui::Animation::recorded())
        barAnimated |= animation->view() == bar().selectedBar();
    EXPECT_TRUE(barAnimated);
    ASSERT_FALSE(calls.empty());
    // The tap reports the whole move at once, from 0 to 2 with progress 1, without intermediate
    // steps through tab 1.
    EXPECT_EQ(calls.front(), (ProgressCall{0, 2, 1, true, true}));
    calls.clear();
    // The page scroll that follows does not drag the bar around.
    for (int frame = 0; frame < 30; ++frame) {
        scope.advance(1.0 / 60);
        EXPECT_EQ(barFrame(), (ui::Rect{220, 39, 100, 5}));
    }
    EXPECT_TRUE(calls.empty());
    EXPECT_EQ(pager->currentIndex(), 2);
    EXPECT_EQ(pager->containerView()->contentOffset().x, 640);

    // Once that scroll has ended the bar follows the pages again.
    pager->containerView()->beginDrag();
    // 560 / 320 = 1.75, so the bar is three quarters of the way from tab 1 to tab 2: 110 + 0.75 x
    // 110 = 192.5.
    pager->containerView()->dragTo({560, 0});
    EXPECT_EQ(barFrame(), (ui::Rect{192.5, 39, 100, 5}));
    ASSERT_FALSE(calls.empty());
    // Tab 2 is still the current one and is therefore passed as the new cell, with tab 1 as the
    // old one. The progress of 0.25 is the part of the way already covered from 2 towards 1.
    EXPECT_EQ(calls.back(), (ProgressCall{1, 2, 0.25, false, true}));  // heading back to tab 1
    pager->containerView()->endDrag();
    scope.advance(0.5);

    // The current tab does nothing at all.
    calls.clear();
    ui::Animation::clearRecorded();
    // Index 2 is already current, so neither a callback nor an animation may result.
    bar().tapItem({0, 2});
    EXPECT_TRUE(calls.empty());
    EXPECT_TRUE(ui::Animation::recorded().empty());
}

TEST_F(ButtonBarPagerTest, CellsReportTheCurrentTabWhenConfigured) {
    make({"A", "B"});
    pager->pages.push_back(ui::make<Page>("C"));
    pager->setChangeCurrentIndexProgressive(
        [this](CellPtr oldCell, CellPtr newCell, double p, bool c, bool a) {
            // Keeps the unanimated calls, which come from filling the cells. Here 1 only means
            // that a cell was passed, not which tab it belongs to.
            if (!a) calls.push_back({oldCell ? 1 : -1, newCell ? 1 : -1, p, c, a});
        });
    present();
    // One call per tab in order: tab 0 is current and arrives as the new cell, the other two
    // arrive as old cells. A callback can thus style each tab from the start, but has to accept
    // null on either side.
    EXPECT_EQ(calls, (std::vector<ProgressCall>{
                         {-1, 1, 1, true, false}, {1, -1, 1, true, false}, {1, -1, 1, true, false}}));
}

TEST_F(ButtonBarPagerTest, PlainIndicatorUsesTheDiscreteMove) {
    make({"A", "B", "C"});
    pager->setPagerBehaviour(TabPagerBehaviour::common());
    std::vector<std::pair<int, int>> changes;
    pager->setChangeCurrentIndex([this, &changes](CellPtr oldCell, CellPtr newCell, bool animated) {
        if (animated) changes.emplace_back(itemOf(oldCell), itemOf(newCell));
    });
    present();
    // 0.625 of a page is nearest to page 1. The plain behaviour puts the bar straight onto that
    // tab at 110, where the progressive one would leave it at 68.75.
    pager->containerView()->setContentOffset({200, 0});
    EXPECT_EQ(bar().selectedIndex, 1);
    EXPECT_EQ(barFrame(), (ui::Rect{110, 39, 100, 5}));
    ASSERT_FALSE(changes.empty());
    EXPECT_EQ(changes.back(), (std::pair<int, int>{0, 1}));
}

TEST_F(ButtonBarPagerTest, ReloadAndSizeChangesRecomputeTheWidths) {
    make({"A", "B", "C"});
    present();
    pager->pages.pop_back();
    // Changing pages does nothing by itself; the reload makes the pager ask for its children again
    // and drop the widths computed for three tabs.
    pager->reloadTabPagerView();
    bar().layoutIfNeeded();
    EXPECT_EQ(bar().numberOfItems(0), 2);
    EXPECT_EQ(tab(0).size.width, 155);  // (320 - 10) / 2
    // A new window width must also recompute the widths: 235 for each tab, with the second
    // starting at 235 + 10 = 245.
    window->transitionToSize({480, 320});
    scope.advance(0.5);
    EXPECT_EQ(tab(1), (ui::Rect{245, 0, 235, 44}));  // (480 - 10) / 2
}

TEST_F(ButtonBarPagerTest, ImagesAndTheCellHook) {
    class HookedPager : public TabsPager {
      public:
        // Does not call the base version. The images still show up in the cell, so they are set
        // outside this hook, and the red text set here is not overwritten afterwards.
        void configureCell(ButtonBarViewCell& cell, const IndicatorInfo& info) override {
            configured.push_back(info.title.value_or("?"));
            cell.label()->setTextColor(ui::Color::redColor());
        }
        std::vector<std::string> configured;
    };
    class ImagePage : public Page {
      public:
        IndicatorInfo indicatorInfo(TabPagerViewController&) override {
            return IndicatorInfo("Img", image, highlighted);
        }
        std::shared_ptr<ui::Image> image = ui::Image::fromPNGData({}), highlighted;
    };
    auto hooked = ui::make<HookedPager>();
    auto imagePage = ui::make<ImagePage>();
    // The shared pointer owns the cairo surface and releases it with cairo_surface_destroy, the
    // matching call for a created surface.
    imagePage->image = std::make_shared<ui::Image>(
        std::shared_ptr<cairo_surface_t>(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 4, 4),
                                         cairo_surface_destroy),
        1);
    imagePage->highlighted = imagePage->image;
    hooked->pages = {ui::make<Page>("A"), imagePage};
    // Lets present() and bar() work on the hooked pager; hooked keeps the subclass type for
    // reading configured.
    pager = hooked;
    present();
    // The hook ran once for each tab, in tab order.
    EXPECT_EQ(hooked->configured, (std::vector<std::string>{"A", "Img"}));
    auto cell = std::dynamic_pointer_cast<ButtonBarViewCell>(bar().cellForItem({0, 1}));
    ASSERT_TRUE(cell);
    EXPECT_EQ(cell->imageView()->image(), imagePage->image);
    EXPECT_EQ(cell->imageView()->highlightedImage(), imagePage->image);
    EXPECT_EQ(cell->label()->textColor(), ui::Color::redColor());
}

TEST(ButtonBarTabPagerSettingsTest, Defaults) {
    const ButtonBarTabPagerSettings settings;
    const auto& style = settings.style;
    // An unset option means that the strip or its layout decides, as with the line spacing of 10
    // and the height of 44 seen in the tests above.
    EXPECT_FALSE(style.buttonBarBackgroundColor);
    EXPECT_FALSE(style.buttonBarMinimumInteritemSpacing);
    EXPECT_FALSE(style.buttonBarMinimumLineSpacing);
    EXPECT_FALSE(style.buttonBarLeftContentInset);
    EXPECT_FALSE(style.buttonBarRightContentInset);
    EXPECT_EQ(style.selectedBarBackgroundColor, ui::Color::blackColor());
    EXPECT_EQ(style.selectedBarHeight, 5);
    EXPECT_EQ(style.selectedBarVerticalAlignment, SelectedBarVerticalAlignment::bottom);
    EXPECT_FALSE(style.buttonBarItemBackgroundColor);
    EXPECT_EQ(style.buttonBarItemFont, ui::Font::systemFont(18));
    EXPECT_EQ(style.buttonBarItemLeftRightMargin, 8);
    EXPECT_FALSE(style.buttonBarItemTitleColor);
    EXPECT_TRUE(style.buttonBarItemsShouldFillAvailableWidth);
    EXPECT_FALSE(style.buttonBarHeight);
    auto copy = style;
    // The setter's name is spelled differently from the field, but it writes that same field.
    copy.setButtonBarItemsShouldFillAvailiableWidth(false);
    EXPECT_FALSE(copy.buttonBarItemsShouldFillAvailableWidth);
}

using ButtonBarPagerDeathTest = ButtonBarPagerTest;

// Each EXPECT_DEATH runs in a child process, so the second case starts from an undisturbed test
// process.
TEST_F(ButtonBarPagerDeathTest, WrongCellClassAndMissingWidth) {
    class WrongCells : public TabsPager {
      public:
        void viewDidLoad() override {
            TabsPager::viewDidLoad();
            // Comes after the base has registered its own class and uses the same identifier, so
            // the strip hands out plain cells that the pager cannot use.
            buttonBarView()->registerCell([] { return ui::make<ui::CollectionViewCell>(); }, "Cell");
        }
    };
    auto wrong = ui::make<WrongCells>();
    wrong->pages = makePages(2);
    EXPECT_DEATH(presentInWindow(wrong, ui::Size{320, 480}),
                 "Fatal error: UICollectionViewCell should be or extend from ButtonBarViewCell");

    make({"A", "B"});
    present();
    // Only rows 0 and 1 have widths. Calling the delegate method directly is the way to ask for a
    // row the strip does not have.
    EXPECT_DEATH(pager->sizeForItemAt(bar(), *bar().collectionViewLayout(), {0, 5}),
                 "Fatal error: cachedCellWidths for 5 must not be nil");
}

TEST_F(ButtonBarPagerTest, ARowTheCacheMissedIsMeasuredAfresh) {
    // Widths taken before the children changed miss the new row; they are taken once more.
    class GrowingPager : public TabsPager {
        // The first measurement covers one of the two pages and later ones cover both, imitating
        // widths taken before a page was added. Counting the calls shows when the pager measures
        // again.
        std::vector<double> calculateWidths() override {
            ++calls;
            return calls == 1 ? std::vector<double>{50} : std::vector<double>{50, 60};
        }

      public:
        int calls = 0;
    };
    auto growing = ui::make<GrowingPager>();
    growing->pages = makePages(2);
    pager = growing;
    present();
    // Taken after present(), by which time the missing width has been measured. Reading tab 1 now
    // must find its 60 in the cache and not measure again.
    const int before = growing->calls;
    EXPECT_EQ(tab(1).size.width, 60);
    EXPECT_EQ(growing->calls, before);
}

}  // namespace
}  // namespace tarvo::testing
