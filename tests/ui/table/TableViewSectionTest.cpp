/*
 * Checks where a table view places section headers, footers and rows, and which views it shows
 * there. One object serves as data source and delegate, with two rows in section 0 and one in
 * section 1. Geometry is asked for straight after a change, while header, footer and background
 * views are checked after a layout pass.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "tarvo/platform/ui/Label.h"
#include "tarvo/platform/ui/TableView.h"
#include "tests/support/ui/UiTestScope.h"

namespace tarvo::ui {
namespace {

// Two sections of plain cells; headers and footers as the test sets them.
class Sections : public TableViewDataSource, public TableViewDelegate {
  public:
    std::ptrdiff_t numberOfSections(TableView&) override { return 2; }
    std::ptrdiff_t numberOfRowsInSection(TableView&, std::ptrdiff_t section) override {
        return section == 0 ? 2 : 1;
    }
    std::shared_ptr<TableViewCell> cellForRowAt(TableView&, const IndexPath&) override {
        return make<TableViewCell>();
    }
    std::optional<std::string> titleForHeaderInSection(TableView&, std::ptrdiff_t section) override {
        return section == 0 ? std::optional<std::string>("Card") : std::nullopt;
    }
    std::optional<double> heightForHeaderInSection(TableView&, std::ptrdiff_t section) override {
        // A section missing from the map returns no value, which leaves the height to the table.
        auto it = headerHeights.find(section);
        return it == headerHeights.end() ? std::nullopt : std::optional<double>(it->second);
    }
    std::shared_ptr<View> viewForFooterInSection(TableView&, std::ptrdiff_t section) override {
        return section == 1 ? footer : nullptr;
    }
    std::map<std::ptrdiff_t, double> headerHeights;
    std::shared_ptr<View> footer = View::create({0, 0, 10, 10});
};

TEST(TableViewSectionTest, HeadersAndFootersTakeRoomAroundEachSection) {
    testing::UiTestScope scope;
    auto sections = std::make_shared<Sections>();
    sections->headerHeights[1] = 50;
    auto table = TableView::create({0, 0, 300, 600}, TableViewStyle::grouped);
    table->setDataSource(sections);
    table->setDelegate(sections);
    // Grouped defaults: 35 above and 17.5 below each section the delegate does not size.
    EXPECT_EQ(table->sectionHeaderHeight(), 35);
    EXPECT_EQ(table->sectionFooterHeight(), 17.5);
    // A header of 35, two rows of 44 and a footer of 17.5 make 140.5, which is where section 1
    // starts.
    EXPECT_EQ(table->rectForSection(0), (Rect{0, 0, 300, 35 + 88 + 17.5}));
    EXPECT_EQ(table->rectForRow({0, 0}), (Rect{0, 35, 300, 44}));
    EXPECT_EQ(table->rectForHeaderInSection(1), (Rect{0, 140.5, 300, 50}));
    EXPECT_EQ(table->rectForRow({1, 0}), (Rect{0, 190.5, 300, 44}));
    // Section 1 goes on from 140.5: its header of 50 ends at 190.5, the row at 234.5 and the
    // footer at 252, the content height.
    EXPECT_EQ(table->rectForFooterInSection(1), (Rect{0, 234.5, 300, 17.5}));
    EXPECT_EQ(table->rectForSection(2), Rect::zero());
    EXPECT_EQ(table->contentSize().height, 252);
    // A point in a header is on no row.
    EXPECT_EQ(table->indexPathForRow({10, 20}), std::nullopt);

    table->setSectionFooterHeight(0);
    table->setSectionHeaderHeight(10);
    // The new defaults apply without a reload: 10 + 88 + 0 = 98.
    EXPECT_EQ(table->rectForSection(0), (Rect{0, 0, 300, 98}));

    table->layoutIfNeeded();
    auto title = std::dynamic_pointer_cast<Label>(table->headerViewForSection(0));
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->text(), "Card");
    EXPECT_EQ(title->superview(), table);
    // The delegate gives this header a height but neither title nor view, so its room stays empty.
    EXPECT_EQ(table->headerViewForSection(1), nullptr);
    EXPECT_EQ(table->footerViewForSection(1), sections->footer);
    // The footer was created 10 by 10; the table stretches it to the footer's rectangle.
    EXPECT_EQ(sections->footer->frame(), table->rectForFooterInSection(1));
}

TEST(TableViewSectionTest, PlainTablesHaveNoGapsAndTheBackgroundViewStaysBehindInView) {
    testing::UiTestScope scope;
    auto sections = std::make_shared<Sections>();
    auto table = TableView::create({0, 0, 300, 100});
    table->setDataSource(sections);
    table->setDelegate(sections);
    // The two rows of section 0 end at 88 and section 1 follows directly; even the titled header
    // takes no room here.
    EXPECT_EQ(table->rectForRow({1, 0}), (Rect{0, 88, 300, 44}));

    auto background = View::create();
    table->setBackgroundView(background);
    table->setContentOffset({0, 30});
    table->layoutIfNeeded();
    EXPECT_EQ(table->subviews().front(), background);
    // The frame starts at the scroll offset of 30, so the background stays in view while the
    // content moves.
    EXPECT_EQ(background->frame(), (Rect{0, 30, 300, 100}));

    table->setBackgroundView(nullptr);
    EXPECT_EQ(background->superview(), nullptr);
}

}  // namespace
}  // namespace tarvo::ui
