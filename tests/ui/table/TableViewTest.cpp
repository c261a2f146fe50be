/*
 * Checks a table view's reloads, cell reuse, row geometry, selection and scrolling. The table asks
 * the data source for cells, which dequeues them under the "Row" identifier; new ones come from
 * the factory registered in SetUp. Cells and delegate write to one shared log, so tests can
 * compare the order of calls across both. Geometry is available straight after a reload, but cells
 * exist only after a layout pass, so tests of visible cells lay the table out first.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tarvo/platform/ui/Label.h"
#include "tarvo/platform/ui/Nib.h"
#include "tarvo/platform/ui/TableView.h"
#include "tests/support/ui/Interaction.h"
#include "tests/support/ui/UiTestScope.h"

namespace tarvo::ui {
namespace {

// A cell that logs what the table does to it.
class LoggingCell : public TableViewCell {
  public:
    using TableViewCell::setHighlighted;
    using TableViewCell::setSelected;
    using TableViewCell::TableViewCell;
    // Logs before the base class acts, and only once the data source has attached a log. The entry
    // carries no row number, so tests have to tell cells apart by the order of events.
    void setSelected(bool selected, bool animated) override {
        if (log) log->push_back(std::string("cell selected ") + (selected ? "1" : "0"));
        TableViewCell::setSelected(selected, animated);
    }
    void setHighlighted(bool highlighted, bool animated) override {
        if (log) log->push_back(std::string("cell highlighted ") + (highlighted ? "1" : "0"));
        TableViewCell::setHighlighted(highlighted, animated);
    }
    void awakeFromNib() override { ++awoken; }
    // Points into the events of the data source and does not own them, so these must outlive any
    // use of the cell.
    std::vector<std::string>* log = nullptr;
    int awoken = 0;
};

class Rows : public TableViewDataSource, public TableViewDelegate {
  public:
    std::ptrdiff_t numberOfRowsInSection(TableView&, std::ptrdiff_t) override {
        ++countQueries;
        return rows;
    }
    std::shared_ptr<TableViewCell> cellForRowAt(TableView& table, const IndexPath& path) override {
        ++cellQueries;
        auto cell = table.dequeueReusableCell("Row", path);
        // Attached before the cell is returned, so state the table sets on it afterwards is
        // logged. Cells of another type are left alone.
        if (auto logging = std::dynamic_pointer_cast<LoggingCell>(cell)) logging->log = &events;
        // Set on each request, so a reused cell loses the name of its former row.
        cell->setAccessibilityIdentifier("row " + std::to_string(path.row()));
        return cell;
    }
    std::optional<double> heightForRowAt(TableView&, const IndexPath& path) override {
        if (heights.empty()) return std::nullopt;
        // Once heights is not empty it needs an entry for every row, because the index is not
        // checked.
        return heights[std::size_t(path.row())];
    }
    void willDisplayCell(TableView&, TableViewCell& cell, const IndexPath& path) override {
        // The suffix records the cell's state at the moment of the call, which shows whether
        // selection was applied before display.
        events.push_back("willDisplay " + std::to_string(path.row()) +
                         (cell.isSelected() ? " selected" : ""));
    }
    void didHighlightRowAt(TableView&, const IndexPath& p) override { add("didHighlight", p); }
    void didUnhighlightRowAt(TableView&, const IndexPath& p) override { add("didUnhighlight", p); }
    std::optional<IndexPath> willSelectRowAt(TableView&, const IndexPath& p) override {
        add("willSelect", p);
        // Returning the same path lets the selection go ahead unchanged.
        return p;
    }
    void didSelectRowAt(TableView&, const IndexPath& p) override { add("didSelect", p); }
    std::optional<IndexPath> willDeselectRowAt(TableView&, const IndexPath& p) override {
        add("willDeselect", p);
        return p;
    }
    void didDeselectRowAt(TableView&, const IndexPath& p) override { add("didDeselect", p); }

    void add(const std::string& what, const IndexPath& p) {
        events.push_back(what + " " + std::to_string(p.row()));
    }

    std::ptrdiff_t rows = 20;
    std::vector<double> heights;
    int countQueries = 0;
    int cellQueries = 0;
    std::vector<std::string> events;
};

class TableViewTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The counter rises only when a cell is really built, which lets tests tell new cells from
        // reused ones.
        Nib::registerLayout("LoggingRow", [this] {
            ++made;
            return make<LoggingCell>();
        });
        table = TableView::create({0, 0, 200, 100});
        table->registerNib(Nib::named("LoggingRow"), "Row");
        table->setDataSource(rows);
        table->setDelegate(rows);
    }
    // Declared before the table and its data source, so it is set up first and torn down last.
    testing::UiTestScope scope;
    std::shared_ptr<Rows> rows = std::make_shared<Rows>();
    std::shared_ptr<TableView> table;
    int made = 0;
};

TEST_F(TableViewTest, ReloadOnlyMarksWhileGeometryIsAvailableOnDemand) {
    table->reloadData();
    EXPECT_TRUE(table->hasPendingReload());
    EXPECT_EQ(rows->cellQueries, 0);
    // Counts, frames and row lookup need no layout pass.
    EXPECT_EQ(table->numberOfRows(0), 20);
    EXPECT_EQ(table->rectForRow({0, 3}), (Rect{0, 132, 200, 44}));
    EXPECT_EQ(table->indexPathForRow({10, 133}), IndexPath::forRow(3));
    // Row 19 ends at 20 * 44 = 880, and that end is exclusive: the point there is already past the
    // last row.
    EXPECT_EQ(table->indexPathForRow({10, 20 * 44}), std::nullopt);
    EXPECT_EQ(table->contentSize(), (Size{200, 880}));
    EXPECT_EQ(rows->cellQueries, 0);

    table->layoutIfNeeded();
    EXPECT_FALSE(table->hasPendingReload());
    EXPECT_EQ(table->contentSize(), (Size{200, 880}));
    // 100 points show rows 0, 1 and 2 (the third one partly).
    EXPECT_EQ(table->indexPathsForVisibleRows(),
              (std::vector<IndexPath>{IndexPath::forRow(0), IndexPath::forRow(1), IndexPath::forRow(2)}));
    // One request for each visible row; the other 17 rows cost nothing.
    EXPECT_EQ(rows->cellQueries, 3);
    EXPECT_EQ(table->cellForRow({0, 1})->frame(), (Rect{0, 44, 200, 44}));
}

TEST_F(TableViewTest, CellsLeavingTheViewAreReusedAndLayoutCellsAreAwoken) {
    table->layoutIfNeeded();
    EXPECT_EQ(made, 3);
    for (const auto& cell : table->visibleCells()) {
        EXPECT_EQ(static_cast<LoggingCell&>(*cell).awoken, 1);
        EXPECT_EQ(cell->reuseIdentifier(), "Row");
    }
    // Offset 440 is 10 * 44, so row 10 sits at the top and none of the first three rows stays
    // visible.
    table->setContentOffset({0, 440});
    table->layoutIfNeeded();
    EXPECT_EQ(table->indexPathsForVisibleRows().front(), IndexPath::forRow(10));
    // Rows 10 to 12 take the three cells that left.
    EXPECT_EQ(made, 3);
    EXPECT_EQ(table->cellForRow({0, 11})->accessibilityIdentifier(), "row 11");
}

TEST_F(TableViewTest, DelegateHeightsPlaceRows) {
    rows->rows = 3;
    rows->heights = {10, 30, 20};
    table->reloadData();
    // Rows 0 and 1 take 10 + 30 = 40 points, so row 2 starts there and row 1 still holds y 39.5.
    EXPECT_EQ(table->rectForRow({0, 2}), (Rect{0, 40, 200, 20}));
    EXPECT_EQ(table->indexPathForRow({5, 39.5}), IndexPath::forRow(1));
    table->setRowHeight(80);  // rows the delegate sizes keep their heights
    table->layoutIfNeeded();
    EXPECT_EQ(table->contentSize().height, 60);
}

TEST_F(TableViewTest, TapGoesThroughHighlightThenSelectThenDidSelect) {
    table->layoutIfNeeded();
    // Gives the tap a selected row to replace; the log is cleared afterwards so that only the tap
    // shows.
    table->selectRow(IndexPath::forRow(0), false, TableViewScrollPosition::none);
    rows->events.clear();
    table->tapRow({0, 1});
    // The highlight is taken back before selection starts. The delegate is asked about both rows
    // before either changes, then the old row is deselected completely before the new one is
    // selected.
    EXPECT_EQ(rows->events, (std::vector<std::string>{"cell highlighted 1", "didHighlight 1",
                                                      "cell highlighted 0", "didUnhighlight 1",
                                                      "willSelect 1", "willDeselect 0", "cell selected 0",
                                                      "didDeselect 0", "cell selected 1", "didSelect 1"}));
    EXPECT_EQ(table->indexPathForSelectedRow(), IndexPath::forRow(1));
}

TEST_F(TableViewTest, SelectingInCodeNeverCallsTheDelegate) {
    table->layoutIfNeeded();
    rows->events.clear();
    table->selectRow(IndexPath::forRow(2), true, TableViewScrollPosition::none);
    table->selectRow(IndexPath::forRow(1), true, TableViewScrollPosition::none);
    table->deselectRow({0, 1}, true);
    table->selectRow(IndexPath::forRow(99), false, TableViewScrollPosition::none);  // outside: ignored
    // In order: row 2 on, row 2 off because row 1 replaces it, row 1 on, row 1 off. Delegate calls
    // would land in the same log, so the exact match also proves there were none.
    EXPECT_EQ(rows->events, (std::vector<std::string>{"cell selected 1", "cell selected 0", "cell selected 1",
                                                      "cell selected 0"}));
    EXPECT_EQ(table->indexPathForSelectedRow(), std::nullopt);
}

TEST_F(TableViewTest, ReloadClearsTheSelectionAndCellsShowTheirStateBeforeDisplay) {
    table->layoutIfNeeded();
    table->selectRow(IndexPath::forRow(1), false, TableViewScrollPosition::none);
    table->reloadData();
    // The selection goes with the call itself, not with the later layout pass. That is why the row
    // selected next, while the reload is still pending, survives the pass.
    EXPECT_EQ(table->indexPathForSelectedRow(), std::nullopt);
    EXPECT_TRUE(table->indexPathsForSelectedRows().empty());

    table->selectRow(IndexPath::forRow(2), false, TableViewScrollPosition::none);
    rows->events.clear();
    table->layoutIfNeeded();
    // Each remade cell learns its state before the delegate sees it.
    EXPECT_NE(std::find(rows->events.begin(), rows->events.end(), "willDisplay 2 selected"),
              rows->events.end());
    EXPECT_TRUE(table->cellForRow({0, 2})->isSelected());
}

TEST_F(TableViewTest, TapAtAWindowPointSelectsTheRowUnderIt) {
    table->setFrame({0, 50, 200, 100});
    auto window = testing::showInWindow(table, Size{320, 480});
    table->setContentOffset({0, 88});
    // Lets queued work on the main loop finish first, so its events are cleared and cannot be
    // taken for results of the tap.
    foundation::RunLoop::main().runUntilIdle();
    rows->events.clear();
    // Window y 60 is 10 points into the table: content y 98, row 2.
    EXPECT_TRUE(testing::tap(*window, {20, 60}));
    EXPECT_EQ(rows->events.back(), "didSelect 2");
}

TEST_F(TableViewTest, ScrollToRowBringsItIntoView) {
    table->layoutIfNeeded();
    table->scrollToRow({0, 10}, TableViewScrollPosition::none, false);
    // With no position given the table scrolls just far enough: row 10 ends at 484, so its bottom
    // edge meets the bottom of the view at 384.
    EXPECT_EQ(table->contentOffset().y, 11 * 44 - 100);
    table->scrollToRow({0, 19}, TableViewScrollPosition::top, false);
    // Row 19 starts at 836, but putting it at the top would show space past the end, so the offset
    // stops at 780.
    EXPECT_EQ(table->contentOffset().y, 880 - 100);  // kept inside the content
}

TEST_F(TableViewTest, UnregisteredIdentifiersAndForeignLayoutsStopTheProgram) {
    Nib::registerLayout("NotACell", [] { return Label::create(); });
    // Registering a layout that is not a cell goes through; the mismatch comes to light only when
    // a cell is dequeued.
    table->registerNib(Nib::named("NotACell"), "Bad");
    EXPECT_EQ(table->dequeueReusableCell("Nope"), nullptr);
    // The form with an index path must deliver a cell and ends the program otherwise, while the
    // one above returns null. The death check runs the call in a child process, so the test itself
    // carries on.
    EXPECT_DEATH(table->dequeueReusableCell("Nope", {0, 0}), "unable to dequeue a cell with identifier Nope");
    EXPECT_DEATH(table->dequeueReusableCell("Bad", {0, 0}),
                 "invalid nib registered for identifier \\(Bad\\)");
}

}  // namespace
}  // namespace tarvo::ui
