/*
 * Checks what a collection view with a flow layout asks of its data source, tells its delegate and
 * shows as cells. The fixture joins a horizontal layout, a view 320 wide and 44 high, and one
 * recorder that plays both roles. A test sets the recorder's count and sizes, acts on the view,
 * then reads the recorded questions and events. Reloading makes no cells by itself: they appear at
 * the next layout pass, which tests ask for directly or get by showing the view in a window.
 */
#include "tarvo/platform/ui/CollectionView.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "tarvo/platform/ui/CollectionViewFlowLayout.h"
#include "tarvo/platform/ui/Nib.h"
#include "tarvo/platform/ui/Window.h"
#include "tests/support/ui/Interaction.h"
#include "tests/support/ui/UiTestScope.h"

namespace tarvo::ui {
namespace {

class CountingCell : public CollectionViewCell {
  public:
    using CollectionViewCell::CollectionViewCell;
    // Counts the times a cell is handed out again; a cell fresh from the factory stays at 0.
    void prepareForReuse() override { ++reuses; }
    int reuses = 0;
};

// A data source and delegate that records what the collection view asks and tells.
class Recorder : public CollectionViewDataSource,
                 public CollectionViewDelegateFlowLayout,
                 public ScrollViewDelegate {
  public:
    // The section is ignored, so every section would report the same count.
    std::ptrdiff_t numberOfItemsInSection(CollectionView&, std::ptrdiff_t) override {
        ++countQuestions;
        return count;
    }
    std::shared_ptr<CollectionViewCell> cellForItemAt(CollectionView& view, const IndexPath& path) override {
        // Noted before the dequeue, so the list gives the order in which items were asked for.
        asked.push_back(path.item);
        return view.dequeueReusableCell("Cell", path);
    }
    std::optional<Size> sizeForItemAt(CollectionView&, CollectionViewLayout&,
                                      const IndexPath& path) override {
        auto found = sizes.find(path.item);
        // Without an entry the layout falls back to its own item size, 50 by 50 unless changed.
        if (found == sizes.end()) return std::nullopt;
        return found->second;
    }
    void didHighlightItemAt(CollectionView&, const IndexPath& p) override {
        events.push_back("highlight " + n(p));
    }
    void didUnhighlightItemAt(CollectionView&, const IndexPath& p) override {
        events.push_back("unhighlight " + n(p));
    }
    bool shouldSelectItemAt(CollectionView&, const IndexPath& p) override {
        // The question is recorded even when the answer is no, which lets a test tell a refusal
        // from never being asked.
        events.push_back("shouldSelect " + n(p));
        return selectable;
    }
    void didSelectItemAt(CollectionView& view, const IndexPath& p) override {
        // The cell is looked up during the call, so the text shows whether it was already selected
        // when the delegate was told.
        auto cell = view.cellForItem(p);
        events.push_back("select " + n(p) + (cell && cell->isSelected() ? " (cell selected)" : ""));
    }
    void didDeselectItemAt(CollectionView&, const IndexPath& p) override {
        events.push_back("deselect " + n(p));
    }
    void scrollViewDidScroll(ScrollView&) override { ++scrolls; }

    static std::string n(const IndexPath& p) { return std::to_string(p.item); }

    std::ptrdiff_t count = 0;
    std::map<std::ptrdiff_t, Size> sizes;
    std::vector<std::ptrdiff_t> asked;
    std::vector<std::string> events;
    int countQuestions = 0;
    int scrolls = 0;
    bool selectable = true;
};

class CollectionViewTest : public ::testing::Test {
  protected:
    void SetUp() override {
        layout = CollectionViewFlowLayout::create();
        layout->setScrollDirection(CollectionViewScrollDirection::horizontal);
        view = CollectionView::create({0, 0, 320, 44}, layout);
        recorder = std::make_shared<Recorder>();
        view->setDataSource(recorder);
        view->setDelegate(recorder);
        // Registration has to come before the first layout pass that needs cells, as dequeuing an
        // unknown identifier stops the process. The counter tells newly made cells from reused
        // ones.
        view->registerCell(
            [this] {
                ++made;
                return make<CountingCell>();
            },
            "Cell");
    }

    // Declared first, so it is built before the view and destroyed after it: the view lives wholly
    // under the manual clock and the clean state.
    testing::UiTestScope scope;
    std::shared_ptr<CollectionViewFlowLayout> layout;
    std::shared_ptr<CollectionView> view;
    std::shared_ptr<Recorder> recorder;
    int made = 0;
};

TEST_F(CollectionViewTest, FlowLayoutDefaults) {
    // A new layout, because the fixture's own has already been turned horizontal.
    auto fresh = CollectionViewFlowLayout::create();
    EXPECT_EQ(fresh->minimumLineSpacing(), 10);
    EXPECT_EQ(fresh->minimumInteritemSpacing(), 10);
    EXPECT_EQ(fresh->sectionInset(), EdgeInsets{});
    EXPECT_EQ(fresh->itemSize(), (Size{50, 50}));
    EXPECT_EQ(fresh->scrollDirection(), CollectionViewScrollDirection::vertical);
}

TEST_F(CollectionViewTest, HorizontalFramesAndContentSizeOnDemand) {
    recorder->count = 3;
    recorder->sizes = {{0, {100, 44}}, {2, {30, 44}}};
    layout->setSectionInset({0, 5, 0, 7});
    // Items follow the left inset of 5 with 10 between them: item 0 spans 5...105, item 1 starts
    // at 115 and ends at 165, item 2 starts at 175.
    view->reloadData();
    // No layout pass has run: geometry is computed when asked.
    EXPECT_EQ(view->layoutAttributesForItem({0, 0})->frame, (Rect{5, 0, 100, 44}));
    EXPECT_EQ(view->layoutAttributesForItem({0, 1})->frame, (Rect{115, 0, 50, 50}));  // default size
    EXPECT_EQ(view->layoutAttributesForItem({0, 2})->frame, (Rect{175, 0, 30, 44}));
    // With a count of 3 the last item is 2, so asking for item 3 gives nothing instead of failing.
    EXPECT_FALSE(view->layoutAttributesForItem({0, 3}));
    // Item 2 ends at 205 and the right inset adds 7. The height stays 44 although item 1 is 50
    // high.
    EXPECT_EQ(view->contentSize(), (Size{212, 44}));
    EXPECT_TRUE(recorder->asked.empty());
    EXPECT_TRUE(view->visibleCells().empty());
}

TEST_F(CollectionViewTest, VerticalRowsWrap) {
    layout->setScrollDirection(CollectionViewScrollDirection::vertical);
    // Two items take 50 + 10 + 50 = 110 of the 120 points. A third would need 170, so it goes to
    // the next row at y 50 + 10 = 60, and the content ends at 110.
    view->setFrame({0, 0, 120, 300});
    recorder->count = 3;
    view->reloadData();
    EXPECT_EQ(view->layoutAttributesForItem({0, 1})->frame, (Rect{60, 0, 50, 50}));
    EXPECT_EQ(view->layoutAttributesForItem({0, 2})->frame, (Rect{0, 60, 50, 50}));
    EXPECT_EQ(layout->collectionViewContentSize(), (Size{120, 110}));
}

TEST_F(CollectionViewTest, CellsAreMadeLazilyForVisibleItemsAndReused) {
    recorder->count = 20;
    for (int i = 0; i < 20; ++i) recorder->sizes[i] = {100, 44};
    view->reloadData();
    EXPECT_TRUE(recorder->asked.empty());
    view->layoutIfNeeded();
    // 320 points wide, items 100 wide with 10 between: items 0...2 are in view.
    EXPECT_EQ(recorder->asked, (std::vector<std::ptrdiff_t>{0, 1, 2}));
    EXPECT_EQ(view->cellForItem({0, 1})->frame(), (Rect{110, 0, 100, 44}));
    EXPECT_EQ(view->cellForItem({0, 1})->superview(), view);

    // Items start every 110 points, so item 10 starts at 1100. The view now reaches 1420: item 12
    // starts at 1320 and is in, item 13 at 1430 is out.
    view->setContentOffset({1100, 0});
    view->layoutIfNeeded();
    EXPECT_EQ(view->indexPathsForVisibleItems(), (std::vector<IndexPath>{{0, 10}, {0, 11}, {0, 12}}));
    EXPECT_FALSE(view->cellForItem({0, 0}));
    EXPECT_EQ(made, 3);  // the cells that left were handed out again
    // Three cells left and three items came in, so each cell was reused exactly once.
    for (const auto& cell : view->visibleCells()) EXPECT_EQ(static_cast<CountingCell&>(*cell).reuses, 1);
    EXPECT_GT(recorder->scrolls, 0);  // the delegate hears the scrolling too
}

TEST_F(CollectionViewTest, ReloadDataAsksAgainAtTheNextPass) {
    recorder->count = 2;
    view->reloadData();
    view->layoutIfNeeded();
    // Cleared so that only the questions of the second pass are compared.
    recorder->asked.clear();
    recorder->count = 1;
    view->reloadData();
    EXPECT_EQ(view->visibleCells().size(), 2u);  // only marked
    view->layoutIfNeeded();
    EXPECT_EQ(recorder->asked, (std::vector<std::ptrdiff_t>{0}));
    EXPECT_EQ(view->visibleCells().size(), 1u);
    EXPECT_EQ(view->numberOfItems(0), 1);
}

TEST_F(CollectionViewTest, ReloadItemsReplacesVisibleCellsOnly) {
    recorder->count = 2;
    view->reloadData();
    view->layoutIfNeeded();
    recorder->asked.clear();
    // The visible item is replaced within the call, with no layout pass. Item 5 lies beyond the
    // count of 2 and is passed over without a question.
    view->reloadItems({{0, 1}, {0, 5}});
    EXPECT_EQ(recorder->asked, (std::vector<std::ptrdiff_t>{1}));
    EXPECT_TRUE(view->cellForItem({0, 1}));
    EXPECT_EQ(view->visibleCells().size(), 2u);
}

TEST_F(CollectionViewTest, TapHighlightsSelectsThenTellsTheDelegate) {
    recorder->count = 3;
    // Showing the window also runs the first layout pass, so no reload is needed before the tap.
    auto window = testing::showInWindow(view);
    ASSERT_TRUE(testing::tap(*window, {75, 20}));  // item 1 spans 60...110
    // The highlight is over before the selection question is asked, and the cell is marked
    // selected before the delegate hears of it.
    EXPECT_EQ(recorder->events, (std::vector<std::string>{"highlight 1", "unhighlight 1", "shouldSelect 1",
                                                          "select 1 (cell selected)"}));
    recorder->events.clear();
    // The same events come without a touch. The old item is deselected only after the new one is
    // approved, and before its selection is reported.
    view->tapItem({0, 0});
    EXPECT_EQ(recorder->events, (std::vector<std::string>{"highlight 0", "unhighlight 0", "shouldSelect 0",
                                                          "deselect 1", "select 0 (cell selected)"}));
    EXPECT_EQ(view->indexPathsForSelectedItems(), (std::vector<IndexPath>{{0, 0}}));
    EXPECT_FALSE(view->cellForItem({0, 1})->isSelected());

    recorder->events.clear();
    recorder->selectable = false;
    // A refusal leaves the earlier selection as it was, so item 0 is still the selected one.
    view->tapItem({0, 2});
    EXPECT_EQ(recorder->events.back(), "shouldSelect 2");
    EXPECT_EQ(view->indexPathsForSelectedItems(), (std::vector<IndexPath>{{0, 0}}));
}

TEST_F(CollectionViewTest, ProgrammaticSelectionNeverCallsTheDelegate) {
    recorder->count = 3;
    view->reloadData();
    view->layoutIfNeeded();
    view->selectItem(IndexPath{0, 2}, false, CollectionViewScrollPosition::none);
    // Selecting item 1 takes the place of item 2: once item 1 is deselected below, nothing is left
    // selected.
    view->selectItem(IndexPath{0, 1}, false, CollectionViewScrollPosition::none);
    view->deselectItem({0, 1}, false);
    EXPECT_TRUE(recorder->events.empty());
    EXPECT_TRUE(view->indexPathsForSelectedItems().empty());
}

TEST_F(CollectionViewTest, ScrollToItemClampsIntoTheContent) {
    recorder->count = 10;
    view->reloadData();
    // Default items start every 60 points, so item 5 starts at 300 and its centre is at 325.
    // Taking off half the width, 160, leaves 165. The geometry is worked out without a layout
    // pass.
    view->scrollToItem({0, 5}, CollectionViewScrollPosition::centeredHorizontally, false);
    EXPECT_EQ(view->contentOffset().x, 300 + 25 - 160);
    // Item 9 starts at 540, but the offset stops where the content's end meets the view's right
    // edge, at 270.
    view->scrollToItem({0, 9}, CollectionViewScrollPosition::left, false);
    EXPECT_EQ(view->contentOffset().x, 590 - 320);  // content is 590 wide
}

TEST_F(CollectionViewTest, NibCellsComeFromTheNamedLayout) {
    Nib::registerLayout("TestCollectionCell", [] { return make<CountingCell>(Rect{0, 0, 10, 10}); });
    view->registerNib(Nib::named("TestCollectionCell"), "Named");
    auto cell = view->dequeueReusableCell("Named", {0, 0});
    ASSERT_TRUE(std::dynamic_pointer_cast<CountingCell>(cell));
    // The identifier comes from the registration with the view; the nib's layout never sets one.
    EXPECT_EQ(cell->reuseIdentifier(), "Named");
    EXPECT_EQ(cell->contentView()->superview(), cell);
}

TEST_F(CollectionViewTest, DequeueingAnUnknownIdentifierStopsTheProcess) {
    // The death test runs its statement in a child process, so the view here is unharmed and can
    // be used again below.
    EXPECT_DEATH(view->dequeueReusableCell("Nope", {0, 0}),
                 "could not dequeue a view of kind: UICollectionElementKindCell with identifier Nope");
    Nib::registerLayout("NotACell", [] { return View::create(); });
    // Registering a layout that makes a plain view is accepted; the mistake only shows when a cell
    // is dequeued. The expected message is a regular expression, hence the escaped parentheses.
    view->registerNib(Nib::named("NotACell"), "Bad");
    EXPECT_DEATH(view->dequeueReusableCell("Bad", {0, 0}), "invalid nib registered for identifier \\(Bad\\)");
}

}  // namespace
}  // namespace tarvo::ui
