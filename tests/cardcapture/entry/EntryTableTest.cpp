/*
 * Exercises the card entry table from the inside out: the cell style tables, then the geometry of
 * the multi-field content view, then the cell that wraps it, and last a section delegate that
 * turns index paths into answers from row objects. Text widths come from a fixed-advance measurer,
 * so the expected frames are exact sums rather than font-dependent guesses. Views are configured
 * first and laid out second, because the frames and the subview list are only right after a layout
 * pass. The last test hands the same delegate to a real table and checks the resulting row
 * rectangles.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tarvo/cardcapture/CardCaptureMacros.h"
#include "tarvo/cardcapture/CardCaptureMultipleFieldContentView.h"
#include "tarvo/cardcapture/CardCaptureMultipleFieldTableViewCell.h"
#include "tarvo/cardcapture/CardCaptureRowBasedTableViewSection.h"
#include "tarvo/cardcapture/CardCaptureSectionBasedTableViewDelegate.h"
#include "tarvo/cardcapture/CardCaptureTableViewCell.h"
#include "tarvo/platform/foundation/Log.h"
#include "tarvo/platform/ui/Device.h"
#include "tarvo/platform/ui/Label.h"
#include "tests/cardcapture/entry/FixedAdvanceMeasurer.h"
#include "tests/support/ui/UiTestScope.h"

namespace tarvo {
namespace {

using ui::Rect;

// Style 7 stands for a value outside the table: both sizes come back as 0, while the colours equal
// those of style 2. A size of 0 therefore marks an unknown style, except that style 0 also has a
// detail size of 0.
TEST(CardCaptureTableViewCellTest, StyleTablesMatchThePlatformValueCells) {
    struct Row {
        long style;
        double text, detail;
        ui::Color textColor, detailColor;
    };
    const ui::Color black = ui::Color::white(0);
    const Row rows[] = {
        {0, 20, 0, black, black},
        {1, 18, 18, black, ui::Color::rgba(0.22, 0.33, 0.53)},
        {2, 12, 18, ui::Color::darkGrayColor(), black},
        {3, 18, 14, black, ui::Color::rgba(0.5, 0.5, 0.5)},
        {7, 0, 0, ui::Color::darkGrayColor(), black},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.style);
        EXPECT_EQ(CardCaptureTableViewCell::defaultTextLabelFontSizeForCellStyle(r.style), r.text);
        EXPECT_EQ(CardCaptureTableViewCell::defaultDetailTextLabelFontSizeForCellStyle(r.style), r.detail);
        EXPECT_EQ(CardCaptureTableViewCell::defaultTextLabelColorForCellStyle(r.style), r.textColor);
        EXPECT_EQ(CardCaptureTableViewCell::defaultDetailTextLabelColorForCellStyle(r.style), r.detailColor);
    }
    // New fields in the content view take their detail font and colour from this same style 2,
    // which a later test relies on.
    EXPECT_EQ(CardCaptureTableViewCell::defaultCellStyle, 2);
    // From system version 7 on (this platform reports 13) the size gives way to the body style.
    EXPECT_EQ(CardCaptureTableViewCell::defaultTextLabelFontForCellStyle(0, 20),
              ui::Font::preferredFontForTextStyle("UICTFontTextStyleBody"));
    EXPECT_EQ(CardCaptureTableViewCell::defaultDetailTextLabelFontForCellStyle(3),
              ui::Font::preferredFontForTextStyle("UICTFontTextStyleBody"));
}

// The measurer is declared after the screen scope, so it is installed second and its destructor
// puts the previous measurer back first. With 10 points a character, "Expires" is 70 wide and
// "CVV" 30.
class ContentViewTest : public ::testing::Test {
  protected:
    // Builds a view 44 points high with no label texts and lays it out once. The layout matters:
    // setting the count creates the fields, but they join the subviews only in the layout pass.
    std::shared_ptr<CardCaptureMultipleFieldContentView> view(std::size_t fields, double width) {
        auto v = CardCaptureMultipleFieldContentView::create();
        v->setFrame({0, 0, width, 44});
        v->setNumberOfFields(fields);
        v->layoutIfNeeded();
        return v;
    }
    testing::UiTestScope scope;
    testing::FixedAdvanceMeasurerScope measurer{10, 20};
};

// Each field gets width / count less 21 points of margin, and the results are rounded down.
// Left-aligned fields start 14 points into their share, right-aligned ones 7. With two fields in
// 320 the share is 160, so the second starts at 174 or 167 and is 139 wide. With three the share
// is 106.67, so the second starts at 120 and is 85 wide.
TEST_F(ContentViewTest, HiddenLabelsGiveEachFieldItsShareLessMargins) {
    struct Case {
        std::size_t fields;
        ui::TextAlignment alignment;
        std::vector<Rect> frames;
    };
    const Case cases[] = {
        {1, ui::TextAlignment::left, {{14, 7, 299, 30}}},
        {2, ui::TextAlignment::left, {{14, 7, 139, 30}, {174, 7, 139, 30}}},
        {3, ui::TextAlignment::left, {{14, 7, 85, 30}, {120, 7, 85, 30}, {227, 7, 85, 30}}},
        {2, ui::TextAlignment::right, {{7, 7, 139, 30}, {167, 7, 139, 30}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fields);
        auto v = CardCaptureMultipleFieldContentView::create();
        v->setFrame({0, 0, 320, 44});
        v->hiddenLabel = true;
        // There are three labels even for one or two fields, so this also covers a label list
        // longer than the field count.
        v->labels = {"Number", "CVV", "Zip"};
        v->setNumberOfFields(c.fields);
        v->setTextAlignment(c.alignment);
        v->layoutIfNeeded();
        // A fatal check, since the loop below indexes by the expected count and would run past the
        // end of a shorter vector.
        ASSERT_EQ(v->textFields.size(), c.fields);
        for (std::size_t i = 0; i < c.fields; ++i) {
            EXPECT_EQ(v->textFields[i]->frame(), c.frames[i]) << i;
            EXPECT_EQ(v->labelLabels[i]->frame().size, (ui::Size{0, 0}));
            EXPECT_EQ(v->textFields[i]->superview(), v);
            EXPECT_EQ(v->textFields[i]->textAlignment(), c.alignment);
        }
    }
}

// The field takes what its label leaves. In a share of 160 the first label spans 7 to 77, the
// field starts at 84 and ends 7 before the share does, which gives 69. The second label measures
// 30 but is widened to 50, so its field starts at 167 + 50 + 7 = 224 and is 320 - 224 - 7 = 89
// wide.
TEST_F(ContentViewTest, ShownLabelsTakeAtLeastTheLabelWidthBesideTheirField) {
    auto v = CardCaptureMultipleFieldContentView::create();
    v->setFrame({0, 0, 320, 44});
    v->labels = {"Expires", "CVV"};  // 70 and 30 points wide here
    v->setNumberOfFields(2);
    v->layoutIfNeeded();
    // Left: label at share start + 7, field after it and 7 more.
    EXPECT_EQ(v->labelLabels[0]->frame(), (Rect{7, 12, 70, 20}));
    EXPECT_EQ(v->textFields[0]->frame(), (Rect{84, 7, 69, 30}));
    EXPECT_EQ(v->labelLabels[1]->frame(), (Rect{167, 12, 50, 20}));  // at least labelWidth
    EXPECT_EQ(v->textFields[1]->frame(), (Rect{224, 7, 89, 30}));
    EXPECT_EQ(v->labelLabels[1]->text(), "CVV");

    // Right alignment mirrors each share: the label now ends 7 points before the share's end, at
    // 160 - 7 - 70 = 83, and the field fills 7 to 76.
    v->setTextAlignment(ui::TextAlignment::right);
    v->layoutIfNeeded();
    EXPECT_EQ(v->labelLabels[0]->frame(), (Rect{83, 12, 70, 20}));
    EXPECT_EQ(v->textFields[0]->frame(), (Rect{7, 7, 69, 30}));

    // A field without a label text shows an empty label of the least width.
    v->labels = {"Expires"};
    // The labels are assigned as a plain member, so the view is marked by hand to make the next
    // layoutIfNeeded do its work.
    v->setNeedsLayout();
    v->layoutIfNeeded();
    EXPECT_EQ(v->labelLabels[1]->text(), "");
    EXPECT_EQ(v->labelLabels[1]->frame().width(), 50);
}

// The label's measured width (30) and its final width (50) differ, so a layout that set one and
// then the other could keep asking for a further pass. The test bounds the passes and also
// requires that the view ends up unmarked.
TEST_F(ContentViewTest, AShownLabelNarrowerThanTheLeastWidthSettlesInOnePass) {
    // Counts the passes that reach the content view.
    class Counting : public CardCaptureMultipleFieldContentView {
      public:
        void layoutSubviews() override {
            ++layouts;
            CardCaptureMultipleFieldContentView::layoutSubviews();
        }
        int layouts = 0;
    };
    // Made through ui::make because the base class's create() returns a base object, whose passes
    // would not be counted.
    auto v = ui::make<Counting>();
    v->setFrame({0, 0, 320, 44});
    v->labels = {"CVV"};  // 30 points wide here, below the 50 of labelWidth
    v->setNumberOfFields(1);
    foundation::LogCapture log;
    v->layoutIfNeeded();
    EXPECT_FALSE(log.contains("Layout did not settle"));
    EXPECT_LE(v->layouts, 2);  // a second pass only for the subviews the first one added
    EXPECT_FALSE(v->needsLayout());
    EXPECT_EQ(v->labelLabels[0]->frame(), (Rect{7, 12, 50, 20}));
    // The widened label sets the start: 7 + 50 + 7 = 64, and 320 - 64 - 7 = 249.
    EXPECT_EQ(v->textFields[0]->frame(), (Rect{64, 7, 249, 30}));
}

// Growing or shrinking the count works at the tail: the leading field objects stay the same, so
// what they hold survives. A real change also empties the subview list until the next layout,
// whereas setting the same count leaves the fields attached.
TEST_F(ContentViewTest, ChangingTheFieldCountKeepsTheFirstFields) {
    auto v = view(3, 320);
    const auto first = v->textFields[0];
    const auto second = v->textFields[1];
    v->setNumberOfFields(3);
    EXPECT_EQ(v->textFields[0], first);
    EXPECT_EQ(first->superview(), v);  // an unchanged count touches nothing

    v->setNumberOfFields(2);
    ASSERT_EQ(v->textFields.size(), 2u);
    EXPECT_EQ(v->labelLabels.size(), 2u);
    EXPECT_EQ(v->textFields[0], first);
    EXPECT_EQ(v->textFields[1], second);
    EXPECT_TRUE(v->subviews().empty());  // back at the next layout
    v->layoutIfNeeded();
    // Two fields and their two labels.
    EXPECT_EQ(v->subviews().size(), 4u);

    // New fields come from the factory, with the detail font and colour and the row background.
    int made = 0;
    // Setting the factory here does not replace the existing fields. Going from two to three calls
    // it once, for the added field alone. The lambda holds a reference to the counter, so the
    // counter has to outlive any call.
    v->textFieldClass = [&made] {
        ++made;
        return ui::TextField::create();
    };
    v->setNumberOfFields(3);
    EXPECT_EQ(made, 1);
    EXPECT_EQ(v->textFields[2]->textColor(),
              CardCaptureTableViewCell::defaultDetailTextLabelColorForCellStyle(2));
    EXPECT_EQ(v->textFields[2]->font(), CardCaptureTableViewCell::defaultDetailTextLabelFontForCellStyle(2));
    EXPECT_EQ(v->textFields[2]->backgroundColor(), ui::Color::white(249.0 / 255.0));
    EXPECT_EQ(v->textFields[2]->contentVerticalAlignment(), ui::ContentVerticalAlignment::top);
}

// There is one divider fewer than there are fields, and each is a pair of strokes: a grey line at
// the share boundary and a white one a point to its right, both over the full height. Hence two
// fields give two strokes and three fields give four.
TEST_F(ContentViewTest, DividersStandBetweenTheShares) {
    EXPECT_TRUE(view(1, 320)->dividerStrokes().empty());

    auto two = view(2, 320)->dividerStrokes();
    ASSERT_EQ(two.size(), 2u);
    using E = ui::PathElement;
    EXPECT_EQ(two[0].path.elements(), (std::vector<E>{E::moveTo({160, 0}), E::lineTo({160, 44})}));
    EXPECT_EQ(two[0].color, ui::Color::white(0.75));
    EXPECT_EQ(two[0].path.lineWidth, 0.5);
    EXPECT_EQ(two[1].path.elements(), (std::vector<E>{E::moveTo({161, 0}), E::lineTo({161, 44})}));
    EXPECT_EQ(two[1].color, ui::Color::whiteColor());

    auto three = view(3, 320)->dividerStrokes();
    ASSERT_EQ(three.size(), 4u);
    // Indices 0 and 2 are the grey strokes of the two pairs. 320 / 3 = 106.67 and 640 / 3 = 213.33
    // are rounded down to 106 and 213.
    EXPECT_EQ(three[0].path.elements().front().point, (ui::Point{106, 0}));
    EXPECT_EQ(three[2].path.elements().front().point, (ui::Point{213, 0}));
}

// The fit is strict: the sum of label, placeholder and 21 points of margin must be less than the
// given width, so an exact match counts as too wide.
TEST_F(ContentViewTest, FitTestAddsLabelPlaceholderAndMargins) {
    auto v = view(2, 320);
    // Label "Expires" (70) + placeholder "" (0) + 21 = 91.
    EXPECT_TRUE(v->textFitsInMultiFieldForLabel("Expires", "", 91.5));
    EXPECT_FALSE(v->textFitsInMultiFieldForLabel("Expires", "", 91));
    // A 139-point label and an empty placeholder reach exactly 160: no fit.
    testing::FixedAdvanceMeasurerScope onePoint{1, 20};
    const std::string wide(139, 'x');
    EXPECT_FALSE(v->textFitsInMultiFieldForLabel(wide.substr(0, 139), "", 160));
    EXPECT_TRUE(v->textFitsInMultiFieldForLabel(wide.substr(0, 138), "", 160));
    // With one point a character this is 3 + 7 + 21 = 31 against 31, again an exact match, and
    // here the placeholder has a share in the sum.
    EXPECT_FALSE(v->textFitsInMultiFieldForLabel("CVV", "MM / YY", 31));
}

// The cell keeps no separate state in these checks: each setter is verified by reading the content
// view or its fields.
TEST(MultipleFieldCellTest, CellWritesThroughAndLaysItsContentIntoTheContentView) {
    testing::UiTestScope scope;
    auto cell = CardCaptureMultipleFieldTableViewCell::create();
    EXPECT_EQ(cell->selectionStyle, ui::TableViewCellSelectionStyle::none);
    cell->setNumberOfFields(2);
    cell->setHiddenLabels(true);
    cell->setTextAlignment(ui::TextAlignment::right);
    cell->setLabels({"A", "B"});
    cell->setLabelWidth(80);
    EXPECT_TRUE(cell->content()->hiddenLabel);
    EXPECT_EQ(cell->content()->textAlignment(), ui::TextAlignment::right);
    EXPECT_EQ(cell->content()->labelWidth, 80);
    EXPECT_EQ(cell->textFields().size(), 2u);

    cell->layoutIfNeeded();
    EXPECT_EQ(cell->content()->superview(), cell->contentView());
    EXPECT_EQ(cell->content()->frame(), (Rect{0, 0, 320, 44}));
    EXPECT_FALSE(cell->contentView()->autoresizesSubviews());

    cell->setFrame({0, 0, 400, 60});
    cell->layoutIfNeeded();
    EXPECT_EQ(cell->content()->frame(), (Rect{0, 0, 400, 60}));
    // Half of 400 is 200. The labels are hidden and the text is right-aligned, so the second field
    // starts at 200 + 7 and is 200 - 21 wide. Its height is 60 less 7 at top and bottom, and the
    // label width of 80 plays no part.
    EXPECT_EQ(cell->textFields()[1]->frame(), (Rect{207, 7, 179, 46}));

    // A new field factory makes the fields again.
    const auto before = cell->textFields()[0];
    int made = 0;
    // Unlike assigning the factory on the content view, the cell's setter rebuilds at once: both
    // fields are made anew, so references taken earlier no longer point at the fields in use.
    cell->setTextFieldClass([&made] {
        ++made;
        return ui::TextField::create();
    });
    EXPECT_EQ(made, 2);
    EXPECT_NE(cell->textFields()[0], before);

    // As its own row producer it answers itself, with no rows of its own.
    auto table = ui::TableView::create();
    // This is what lets a section hold the cell itself as a row, as the section test does.
    EXPECT_EQ(cell->cellForRowAt(*table, ui::IndexPath::forRow(0)), cell);
    EXPECT_EQ(cell->numberOfRowsInSection(*table, 0), 0);
}

// A row that answers its height and records selections.
class SizedRow : public ui::TableViewDelegate {
  public:
    // 70 differs from the other heights in the test (45 and 50), so seeing it proves that the row
    // itself was asked.
    std::optional<double> heightForRowAt(ui::TableView&, const ui::IndexPath&) override { return 70; }
    void didSelectRowAt(ui::TableView&, const ui::IndexPath& p) override { selected.push_back(p.row()); }
    std::vector<std::ptrdiff_t> selected;
};

// The four rows stand for the four cases the section has to tell apart: a cell that produces
// itself, a plain cell, an object that answers delegate calls, and an object that does neither.
// The delegate is first called directly, then through a table.
TEST(EntrySectionsTest, SectionAnswersRowQuestionsAndTheDelegateForwardsWithDefaults) {
    testing::UiTestScope scope;
    auto table = ui::TableView::create({0, 0, 320, 400}, ui::TableViewStyle::grouped);
    auto fieldCell = CardCaptureMultipleFieldTableViewCell::create();
    // Its height of zero is deliberate: it leads to the table's own row height instead of a row of
    // no height.
    auto plainCell = std::make_shared<ui::TableViewCell>(Rect{0, 0, 320, 0});
    auto sized = std::make_shared<SizedRow>();
    auto other = std::make_shared<std::string>("neither");
    auto section = std::make_shared<CardCaptureRowBasedTableViewSection>();
    section->rows = {CardCaptureTableRow::of(fieldCell), CardCaptureTableRow::of(plainCell),
                     CardCaptureTableRow::of(sized), CardCaptureTableRow::of(other)};
    section->headerTitle = "Card";

    auto delegate = std::make_shared<CardCaptureSectionBasedTableViewDelegate>();
    delegate->sections = {section};
    EXPECT_EQ(delegate->indexOfSection(section), 0u);
    EXPECT_EQ(delegate->indexOfSection(std::make_shared<CardCaptureRowBasedTableViewSection>()),
              std::nullopt);
    // Rows are looked up by the object put into them, without the wrapper, and an object that was
    // never added gives no index.
    EXPECT_EQ(section->indexOfRow(sized), 2u);
    EXPECT_EQ(section->indexOfRow(std::make_shared<int>(1)), std::nullopt);

    auto& t = *table;
    EXPECT_EQ(delegate->numberOfSections(t), 1);
    EXPECT_EQ(delegate->numberOfRowsInSection(t, 0), 4);
    EXPECT_EQ(delegate->numberOfRowsInSection(t, 1), 0);  // no such section
    EXPECT_EQ(delegate->cellForRowAt(t, {0, 0}), fieldCell);
    EXPECT_EQ(delegate->cellForRowAt(t, {0, 1}), plainCell);
    EXPECT_EQ(delegate->cellForRowAt(t, {0, 3}), nullptr);
    EXPECT_EQ(delegate->titleForHeaderInSection(t, 0), "Card");
    EXPECT_EQ(delegate->titleForFooterInSection(t, 0), std::nullopt);

    // Heights: a new cell's content (44) plus the separator; a zero-height cell the table's row height;
    // a row's own answer.
    t.setRowHeight(50);
    EXPECT_EQ(delegate->heightForRowAt(t, {0, 0}), 45);
    EXPECT_EQ(delegate->heightForRowAt(t, {0, 1}), 50);
    EXPECT_EQ(delegate->heightForRowAt(t, {0, 2}), 70);
    EXPECT_EQ(delegate->heightForRowAt(t, {0, 3}), 50);
    EXPECT_EQ(delegate->heightForRowAt(t, {3, 0}), 50);  // no such section: the table's

    // Header and footer: a view's height, else the table's.
    EXPECT_EQ(delegate->heightForHeaderInSection(t, 0), t.sectionHeaderHeight());
    section->footerView = ui::View::create({0, 0, 10, 12});
    EXPECT_EQ(delegate->heightForFooterInSection(t, 0), 12);
    EXPECT_EQ(delegate->viewForFooterInSection(t, 0), section->footerView);
    EXPECT_EQ(delegate->viewForHeaderInSection(t, 0), nullptr);
    EXPECT_EQ(delegate->heightForFooterInSection(t, 5), t.sectionFooterHeight());

    // Selection: a row that answers hears it; a plain cell is deselected at once.
    EXPECT_EQ(delegate->willSelectRowAt(t, {0, 1}), (ui::IndexPath{0, 1}));
    delegate->didSelectRowAt(t, {0, 2});
    EXPECT_EQ(sized->selected, (std::vector<std::ptrdiff_t>{2}));

    table->setDataSource(delegate);
    table->setDelegate(delegate);
    // The row has to be really selected before the call below, otherwise an empty selection
    // afterwards would prove nothing.
    table->selectRow(ui::IndexPath{0, 1}, false, ui::TableViewScrollPosition::none);
    delegate->didSelectRowAt(t, {0, 1});
    EXPECT_EQ(table->indexPathForSelectedRow(), std::nullopt);

    // In a real table: the header gap, then the rows at their heights.
    EXPECT_EQ(table->rectForRow({0, 0}), (Rect{0, 35, 320, 45}));
    // The rows stack below a gap of 35: row 0 takes 45 and ends at 80, row 1 takes the table's 50
    // and ends at 130, where row 2 begins.
    EXPECT_EQ(table->rectForRow({0, 2}), (Rect{0, 130, 320, 70}));
}

}  // namespace
}  // namespace tarvo
