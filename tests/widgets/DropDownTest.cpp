/*
 * Drives drop-down lists in a fixture window and checks their set-up, look, selection, showing,
 * dismissal and cells. View building and row reloads are queued on the run loop, so tests settle
 * before they read cells, and step the clock before they expect a dismissed list to have left the
 * window. Callbacks go into one ordered log, which pins their order across two lists as well as
 * their arguments. The index set a list keeps and the row its table marks are checked separately,
 * because the two can differ.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "tarvo/platform/ui/Animation.h"
#include "tarvo/platform/ui/BarButtonItem.h"
#include "tarvo/platform/ui/GestureRecognizer.h"
#include "tests/widgets/DropDownTestSupport.h"

namespace tarvo::testing {
namespace {

using Index = DropDown::Index;

// Adds a callback log and typed access to cells. The log is shared by the lists of one test, so
// each entry starts with the name given to record().
class DropDownTest : public DropDownFixture {
  protected:
    // Every callback, in order.
    void record(DropDown& dropDown, const std::string& name) {
        // Replaces the three callbacks of the list. They capture the fixture, so a test that needs
        // its own handler for one of them must assign it after this call.
        dropDown.selectionAction = [this, name](Index i, const std::string& item) {
            events.push_back(name + " select " + std::to_string(i) + " " + item);
        };
        dropDown.cancelAction = [this, name] { events.push_back(name + " cancel"); };
        dropDown.willShowAction = [this, name] { events.push_back(name + " willShow"); };
    }
    // Gives null when the row's cell is not a DropDownCell. Rows get their cells when the list is
    // shown and the run loop has run, so call it after show() and settle().
    std::shared_ptr<DropDownCell> cellAt(DropDown& dropDown, Index row) {
        return std::dynamic_pointer_cast<DropDownCell>(
            table(dropDown)->cellForRow(ui::IndexPath::forRow(row)));
    }
    std::vector<std::string> events;
};

TEST_F(DropDownTest, ANewDropDownHasTheDocumentedDefaults) {
    auto dropDown = DropDown::create();
    EXPECT_TRUE(dropDown->isHidden());
    EXPECT_EQ(dropDown->alpha(), 0);
    EXPECT_EQ(dropDown->accessibilityIdentifier(), "drop_down");
    EXPECT_EQ(dropDown->cellHeight(), 44);
    EXPECT_EQ(dropDown->shadowOpacity(), 0.4f);
    EXPECT_EQ(dropDown->animationduration(), 0.15);
    EXPECT_EQ(dropDown->dismissMode(), DropDown::DismissMode::onTap);
    EXPECT_EQ(dropDown->direction, DropDown::Direction::any);
    EXPECT_EQ(dropDown->topOffset(), (ui::Point{0, 0}));
    EXPECT_EQ(dropDown->bottomOffset(), (ui::Point{0, 0}));
    EXPECT_EQ(dropDown->width(), std::nullopt);
    EXPECT_EQ(dropDown->arrowIndicationX(), std::nullopt);
    EXPECT_EQ(dropDown->animationEntranceOptions, DropDownConstant::Animation::EntranceOptions);
    EXPECT_EQ(dropDown->cellNib()->name(), "DropDownCell");
    EXPECT_EQ(DropDownConstant::UI::RowHeight, 44);
    EXPECT_EQ(DropDownConstant::UI::HeightPadding, 20);
    EXPECT_STREQ(DropDownConstant::ReusableIdentifier::DropDownCell, DropDownCell::layoutName);
    // The queued set-up builds the views and applies the look.
    settle();
    // Must stop the test on failure: backdrop() and container() read subviews 0 and 1 with at(),
    // which throws when they are missing.
    ASSERT_EQ(dropDown->subviews().size(), 2u);
    EXPECT_EQ(backdrop(*dropDown)->gestureRecognizers().size(), 1u);
    EXPECT_EQ(container(*dropDown)->layer().shadowRadius(), 8);
    EXPECT_EQ(table(*dropDown)->layer().cornerRadius(), 2);
    EXPECT_EQ(table(*dropDown)->rowHeight(), 44);
}

TEST_F(DropDownTest, DismissModeInstallsAndRemovesTheBackdropRecogniser) {
    auto dropDown = makeDropDown(items(2));
    // A lambda rather than a stored number, because the count has to be read again after each
    // change of mode.
    const auto recognisers = [&] { return backdrop(*dropDown)->gestureRecognizers().size(); };
    dropDown->setDismissMode(DropDown::DismissMode::manual);
    EXPECT_EQ(recognisers(), 0u);
    dropDown->setDismissMode(DropDown::DismissMode::onTap);
    EXPECT_EQ(recognisers(), 1u);
    dropDown->setDismissMode(DropDown::DismissMode::onTap);
    EXPECT_EQ(recognisers(), 2u);
}

TEST_F(DropDownTest, BackgroundColourIsTheListsAndTheDimmedColourTheBackdrops) {
    auto dropDown = makeDropDown(items(2));
    // Called through DropDown, backgroundColor() answers for the list. The casts to ui::View below
    // reach the base accessor instead, which holds the colour of the layer that fills the window.
    EXPECT_EQ(dropDown->backgroundColor(), DropDownConstant::UI::BackgroundColor);
    dropDown->setBackgroundColor(ui::Color::redColor());
    EXPECT_EQ(dropDown->tableViewBackgroundColor(), ui::Color::redColor());
    EXPECT_EQ(table(*dropDown)->backgroundColor(), ui::Color::redColor());
    // The drop-down's own layer (the full-window backdrop) keeps its colour.
    EXPECT_EQ(static_cast<ui::View&>(*dropDown).backgroundColor(), ui::Color::clearColor());
    dropDown->setDimmedBackgroundColor(ui::Color::rgba(0, 0, 0, 0.3));
    EXPECT_EQ(static_cast<ui::View&>(*dropDown).backgroundColor(), ui::Color::rgba(0, 0, 0, 0.3));
}

TEST_F(DropDownTest, RowsShowConfiguredTextsInTheDropDownsLook) {
    auto dropDown = makeDropDown({"Uno", "Dos", "Tres"});
    std::vector<std::string> order;
    dropDown->setCellConfiguration([](Index, const std::string& item) { return "> " + item; });
    // Logs the index with the text the label holds at that moment. An entry "0 > Uno" can only
    // arise if the configured text was already in the label when this step ran.
    dropDown->setCustomCellConfiguration([&order](Index i, const std::string&, DropDownCell& cell) {
        order.push_back(std::to_string(i) + " " + cell.optionLabel()->text().value_or(""));
    });
    dropDown->setTextColor(ui::Color::redColor());
    dropDown->show();
    settle();
    auto cell = cellAt(*dropDown, 0);
    ASSERT_TRUE(cell);
    EXPECT_EQ(cell->optionLabel()->text(), "> Uno");
    EXPECT_EQ(cell->optionLabel()->textColor(), ui::Color::redColor());
    EXPECT_EQ(cell->optionLabel()->font(), DropDownConstant::UI::TextFont());
    EXPECT_EQ(cell->selectedBackgroundColor(), DropDownConstant::UI::SelectionBackgroundColor);
    EXPECT_EQ(cell->backgroundColor(), ui::Color::clearColor());
    // The custom step runs after the text is set.
    EXPECT_NE(std::find(order.begin(), order.end(), "0 > Uno"), order.end());
}

TEST_F(DropDownTest, LocalizationKeysBecomeTextsAndNameTheirRows) {
    auto dropDown = makeDropDown({});
    dropDown->setLocalizationKeysDataSource({"doc.dni", "doc.passport"});
    // With no lookup installed, the keys themselves serve as the texts.
    EXPECT_EQ(dropDown->dataSource(), (std::vector<std::string>{"doc.dni", "doc.passport"}));
    // Replaces the texts but leaves the keys in place. Rows 0 and 1 still take their identifiers
    // from the two keys, while row 2 lies past the end of the key list and gets an empty one.
    dropDown->setDataSource({"DNI", "Pasaporte", "Carnet"});
    dropDown->show();
    settle();
    EXPECT_EQ(cellAt(*dropDown, 0)->accessibilityIdentifier(), "doc.dni");
    EXPECT_EQ(cellAt(*dropDown, 1)->accessibilityIdentifier(), "doc.passport");
    EXPECT_EQ(cellAt(*dropDown, 2)->accessibilityIdentifier(), "");
    EXPECT_EQ(cellAt(*dropDown, 2)->optionLabel()->text(), "Carnet");

    // The lookup is static and so shared by every drop-down. It is removed again before the check,
    // which keeps it out of later tests and also shows that texts are resolved when the keys are
    // set, not when they are read: "a" stays "[a]".
    DropDown::setLocalizedStringLookup([](const std::string& key) { return "[" + key + "]"; });
    dropDown->setLocalizationKeysDataSource({"a"});
    DropDown::setLocalizedStringLookup({});
    EXPECT_EQ(dropDown->dataSource(), (std::vector<std::string>{"[a]"}));
}

TEST_F(DropDownTest, SingleSelectionCallsBackOnceAndHides) {
    auto dropDown = makeDropDown({"DNI", "CE", "Pasaporte"});
    record(*dropDown, "doc");
    dropDown->show();
    settle();
    table(*dropDown)->tapRow(ui::IndexPath::forRow(2));
    // A choice is not a cancellation: the list closes without a cancel entry in the log.
    EXPECT_EQ(events, (std::vector<std::string>{"doc willShow", "doc select 2 Pasaporte"}));
    EXPECT_EQ(dropDown->selectedRowIndices(), (std::set<Index>{2}));
    EXPECT_EQ(dropDown->indexForSelectedRow(), 2);
    EXPECT_EQ(dropDown->selectedItem(), "Pasaporte");
    // The list stops being the visible one at once, while its views stay in the window until the
    // fade has ended. Code that asks for the visible list must not wait for the animation.
    EXPECT_EQ(DropDown::VisibleDropDown(), nullptr);
    finishAnimations();
    EXPECT_TRUE(dropDown->isHidden());
    EXPECT_EQ(dropDown->superview(), nullptr);

    // Shown again, the choice is still marked.
    dropDown->show();
    settle();
    // The index set survives hiding, and row 2 is painted from it when the cells are made ready
    // again.
    EXPECT_EQ(cellAt(*dropDown, 2)->backgroundColor(), DropDownConstant::UI::SelectionBackgroundColor);
    EXPECT_EQ(cellAt(*dropDown, 1)->backgroundColor(), ui::Color::clearColor());
}

TEST_F(DropDownTest, ATapOnARowAtAWindowPointChoosesIt) {
    auto dropDown = makeDropDown({"Uno", "Dos", "Tres"});
    record(*dropDown, "plan");
    dropDown->show();
    settle();
    // The list covers the button from y 100; the second row spans 144...188.
    EXPECT_TRUE(tap(*window, {60, 150}));
    EXPECT_EQ(events.back(), "plan select 1 Dos");
}

TEST_F(DropDownTest, ABarButtonAnchorKeepsNoSelection) {
    const auto list = showUnderBarButton(10);  // keeps the item alive: the list holds its anchor weakly
    const auto& dropDown = list.dropDown;
    table(*dropDown)->tapRow(ui::IndexPath::forRow(2));
    // Under a bar button item the rows act as commands: a tap leaves nothing chosen, neither in
    // the index set nor in the table.
    EXPECT_TRUE(dropDown->selectedRowIndices().empty());
    EXPECT_EQ(dropDown->indexForSelectedRow(), std::nullopt);
}

TEST_F(DropDownTest, MultipleSelectionTogglesRowsAndKeepsTheListOpen) {
    auto dropDown = makeDropDown({"A", "B", "C", "D"});
    record(*dropDown, "m");
    std::vector<std::pair<std::vector<Index>, std::vector<std::string>>> calls;
    // Setting this callback is what switches the list to multiple selection: taps then toggle rows
    // and the list stays open. The single-selection callback still runs for each row that is
    // added.
    dropDown->multiSelectionAction = [&calls](const std::vector<Index>& i,
                                              const std::vector<std::string>& s) {
        calls.emplace_back(i, s);
    };
    dropDown->show();
    settle();
    table(*dropDown)->tapRow(ui::IndexPath::forRow(3));
    // Lets the reload queued by the tap finish before the next row is tapped.
    settle();
    table(*dropDown)->tapRow(ui::IndexPath::forRow(1));
    settle();
    EXPECT_EQ(events, (std::vector<std::string>{"m willShow", "m select 3 D", "m select 1 B"}));
    // Must stop the test on failure, since calls[1] is read next.
    ASSERT_EQ(calls.size(), 2u);
    // The rows were tapped in the order 3, 1 but arrive as 1, 3: the indices come from an ordered
    // set, and the texts follow the same order.
    EXPECT_EQ(calls[1].first, (std::vector<Index>{1, 3}));
    EXPECT_EQ(calls[1].second, (std::vector<std::string>{"B", "D"}));
    // The reload shows both as chosen.
    EXPECT_TRUE(cellAt(*dropDown, 1)->isSelected());
    EXPECT_TRUE(cellAt(*dropDown, 3)->isSelected());

    // A second tap on a chosen row removes it, so {1, 3} becomes {3}. The multiple-selection
    // callback reports what is left, not the row that was tapped.
    table(*dropDown)->tapRow(ui::IndexPath::forRow(1));
    EXPECT_EQ(events.size(), 3u);  // no single-selection callback for a removal
    EXPECT_EQ(calls.back().first, (std::vector<Index>{3}));
    EXPECT_EQ(calls.back().second, (std::vector<std::string>{"D"}));
    EXPECT_EQ(DropDown::VisibleDropDown(), dropDown);
    EXPECT_FALSE(dropDown->isHidden());
}

TEST_F(DropDownTest, SelectionOperationsKeepTheSetAndTheTableApart) {
    auto dropDown = makeDropDown({"A", "B", "C"});
    // The set takes both rows, but the table marks a single one. Rows are passed on in ascending
    // order, so the last, 2, is the one the table keeps.
    dropDown->selectRowsAt(std::set<Index>{0, 2});
    EXPECT_EQ(dropDown->selectedRowIndices(), (std::set<Index>{0, 2}));
    EXPECT_EQ(dropDown->indexForSelectedRow(), 2);  // the table holds one row
    // Empties both the set and the table, unlike the two deselect calls further down.
    dropDown->clearSelection();
    EXPECT_TRUE(dropDown->selectedRowIndices().empty());
    EXPECT_EQ(dropDown->indexPathForSelectedRow(), std::nullopt);
    EXPECT_EQ(dropDown->selectedItem(), std::nullopt);

    // Only the table forgets: the row shows chosen again at its next display.
    dropDown->selectRow(1);
    // deselectRow() touches the table alone and deselectRowAt() also takes the row out of the set.
    // After this line the table reports no row while the set still holds 1, and show() marks the
    // row again from the set.
    dropDown->deselectRow(1);
    EXPECT_EQ(dropDown->indexForSelectedRow(), std::nullopt);
    EXPECT_EQ(dropDown->selectedRowIndices(), (std::set<Index>{1}));
    dropDown->show();
    settle();
    EXPECT_TRUE(cellAt(*dropDown, 1)->isSelected());
    dropDown->deselectRowAt(1);
    EXPECT_TRUE(dropDown->selectedRowIndices().empty());
    // A negative or absent index has to be accepted without effect, so callers can pass on an
    // optional index unchecked.
    dropDown->deselectRowAt(-1);
    dropDown->deselectRowAt(std::nullopt);

    // A new list drops the choice.
    dropDown->selectRow(0);
    dropDown->setDataSource({"X", "Y"});
    EXPECT_TRUE(dropDown->selectedRowIndices().empty());
    EXPECT_EQ(dropDown->indexForSelectedRow(), std::nullopt);
}

TEST_F(DropDownTest, IndicesOutsideTheListAreIgnored) {
    auto dropDown = makeDropDown({"A", "B"});
    // With two items the valid rows are 0 and 1. Row 5 is dropped here, and of {-3, 1, 9} only 1
    // is kept.
    dropDown->selectRow(5);
    dropDown->selectRowsAt(std::set<Index>{-3, 1, 9});
    EXPECT_EQ(dropDown->selectedRowIndices(), (std::set<Index>{1}));
    EXPECT_EQ(dropDown->indexForSelectedRow(), 1);
    dropDown->deselectRowAt(9);  // not there: nothing to do, and no table call to fail
    dropDown->deselectRow(9);
    EXPECT_EQ(dropDown->selectedRowIndices(), (std::set<Index>{1}));
    std::vector<Index> seen;
    dropDown->multiSelectionAction = [&seen](const std::vector<Index>& i, const std::vector<std::string>&) {
        seen = i;
    };
    dropDown->show();
    settle();
    // Row 0 joins the stored row 1. The callback looks up a text for each index, so an index
    // outside the list that had been kept would surface here.
    table(*dropDown)->tapRow(ui::IndexPath::forRow(0));
    EXPECT_EQ(seen, (std::vector<Index>{0, 1}));
}

TEST_F(DropDownTest, TheConvenienceInitialiserStoresItsArguments) {
    int cancels = 0;
    // The absent top offset falls back to {0, 0}, while the given bottom offset is kept as it is.
    auto dropDown = DropDown::create(
        button, [](Index, const std::string&) {}, {"A", "B"}, std::nullopt, ui::Point{5, 6},
        [](Index, const std::string& s) { return s; }, [&cancels] { ++cancels; });
    EXPECT_EQ(dropDown->anchorView().plainView(), button);
    EXPECT_EQ(dropDown->dataSource().size(), 2u);
    EXPECT_EQ(dropDown->topOffset(), (ui::Point{0, 0}));
    EXPECT_EQ(dropDown->bottomOffset(), (ui::Point{5, 6}));
    EXPECT_TRUE(dropDown->selectionAction);
    EXPECT_TRUE(dropDown->cellConfiguration());
    // Calls the stored function directly, which shows that the last argument became cancelAction
    // and not another callback.
    dropDown->cancelAction();
    EXPECT_EQ(cancels, 1);
}

TEST_F(DropDownTest, AppearanceValuesApplyToDropDownsMadeAfterwards) {
    // Made before the values are recorded and so compared with the list made after them: recording
    // does not reach back to it.
    auto before = DropDown::create();
    DropDown::appearance().setCellHeight(30);
    DropDown::appearance().setTextColor(ui::Color::redColor());
    auto after = DropDown::create();
    EXPECT_EQ(before->cellHeight(), 44);
    EXPECT_EQ(after->cellHeight(), 30);
    EXPECT_EQ(after->textColor(), ui::Color::redColor());
    // The cell height is known at creation, but the table that takes it over is built by the
    // queued set-up, so the row height can be read only after this.
    settle();
    EXPECT_EQ(table(*after)->rowHeight(), 30);

    DropDown::appearance().reset();
    DropDown::setupDefaultAppearance();
    // The default look is itself recorded as twelve appearance values. Recording one more or one
    // fewer default means changing this number.
    EXPECT_EQ(DropDown::appearance().recordedCount(), 12u);
    EXPECT_EQ(DropDown::create()->cellHeight(), 44);
    // Clearing the recorded values affects new lists only; this one keeps the 30 it was made with.
    EXPECT_EQ(after->cellHeight(), 30);
}

TEST_F(DropDownTest, ShowingTwiceChangesNothingAndASecondListDismissesTheFirst) {
    auto first = makeDropDown(items(3));
    auto second = makeDropDown(items(2));
    record(*first, "first");
    record(*second, "second");
    EXPECT_TRUE(first->show().canBeDisplayed);
    settle();
    // Empties the record so that whatever it holds afterwards comes from the second show() alone.
    ui::Animation::clearRecorded();
    // The list is already visible, so the call reports success without animating. The log checked
    // below also has only one willShow for it.
    const auto again = first->show();
    EXPECT_TRUE(again.canBeDisplayed);
    EXPECT_EQ(again.offscreenHeight, 0);
    EXPECT_TRUE(ui::Animation::recorded().empty());

    second->show();
    EXPECT_EQ(DropDown::VisibleDropDown(), second);
    // The first list is cancelled before the second announces itself. An owner that shares state
    // between its lists can rely on that order.
    EXPECT_EQ(events, (std::vector<std::string>{"first willShow", "first cancel", "second willShow"}));
    // The new list is current at once, but the old one leaves the window only when its fade has
    // ended.
    finishAnimations();
    EXPECT_TRUE(first->isHidden());
    EXPECT_EQ(first->superview(), nullptr);
    EXPECT_FALSE(second->isHidden());
    EXPECT_EQ(second->superview(), window);
}

TEST_F(DropDownTest, ShowAnimatesInAndHideOut) {
    auto dropDown = makeDropDown(items(2));
    ui::Animation::clearRecorded();
    dropDown->show();
    // The final values are in place as soon as show() returns; the animation only covers the way
    // there. Nothing is settled or advanced before these checks.
    EXPECT_EQ(dropDown->alpha(), 1);
    EXPECT_TRUE(container(*dropDown)->transform().isIdentity());
    const auto& shown = ui::Animation::recorded();
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown.front()->duration, 0.15);
    EXPECT_EQ(shown.front()->options, DropDownConstant::Animation::EntranceOptions);
    // The container grows from the down-scaled look.
    const auto scale =
        std::find_if(shown.begin(), shown.end(), [](const auto& a) { return a->keyPath == "transform"; });
    ASSERT_NE(scale, shown.end());
    EXPECT_EQ(std::get<ui::AffineTransform>((*scale)->fromValue),
              DropDownConstant::Animation::DownScaleTransform);

    // Drops the entrance animations so that front() is the first one recorded by hide().
    ui::Animation::clearRecorded();
    dropDown->hide();
    EXPECT_EQ(ui::Animation::recorded().front()->options, DropDownConstant::Animation::ExitOptions);
    EXPECT_FALSE(dropDown->isHidden());  // until the fade is over
    finishAnimations();
    EXPECT_TRUE(dropDown->isHidden());
}

TEST_F(DropDownTest, AListShownAgainDuringItsHideStaysOnScreen) {
    auto dropDown = makeDropDown(items(2));
    dropDown->show();
    finishAnimations();
    dropDown->hide();
    // Stops 0.05 seconds into a fade of 0.15, so its completion is still to come when the list is
    // shown again. That late completion must not hide the list or take it out of the window.
    scope.advance(0.05);
    dropDown->show();
    finishAnimations();
    EXPECT_FALSE(dropDown->isHidden());
    EXPECT_EQ(dropDown->alpha(), 1);
    EXPECT_EQ(dropDown->superview(), window);
    EXPECT_EQ(DropDown::VisibleDropDown(), dropDown);
}

TEST_F(DropDownTest, ATapOutsideTheListDismissesIt) {
    auto dropDown = makeDropDown(items(2));
    record(*dropDown, "doc");
    dropDown->show();
    settle();
    // Two rows of 44 from y 100 end at 188, so y 600 is well below the list and reaches the
    // backdrop.
    EXPECT_TRUE(tap(*window, {300, 600}));
    EXPECT_EQ(events, (std::vector<std::string>{"doc willShow", "doc cancel"}));
    finishAnimations();
    EXPECT_EQ(dropDown->superview(), nullptr);
}

TEST_F(DropDownTest, ManualDismissalKeepsTheListUntilTheOwnerHidesIt) {
    auto dropDown = makeDropDown(items(2));
    record(*dropDown, "doc");
    dropDown->setDismissMode(DropDown::DismissMode::manual);
    dropDown->show();
    settle();
    int taps = 0;
    auto under = ui::Button::create({250, 580, 100, 40});
    // Index 0 puts the button beneath the drop-down. The point {300, 600} lies inside it (x 250 to
    // 350, y 580 to 620), so a tap that got through would be counted.
    window->insertSubview(under, 0);
    under->addAction([&taps](ui::Control&) { ++taps; }, ui::ControlEvent::touchUpInside);
    tap(*window, {300, 600});
    // In manual mode the backdrop has no recogniser but still swallows the touch: the button gets
    // nothing and the list stays.
    EXPECT_EQ(taps, 0);
    EXPECT_EQ(DropDown::VisibleDropDown(), dropDown);
}

TEST_F(DropDownTest, AutomaticDismissalLetsTheTouchThroughAndCancelsOnce) {
    int taps = 0;
    auto under = ui::Button::create({250, 580, 100, 40});
    window->addSubview(under);
    under->addAction([&taps](ui::Control&) { ++taps; }, ui::ControlEvent::touchUpInside);
    auto dropDown = makeDropDown(items(2));
    record(*dropDown, "doc");
    dropDown->setDismissMode(DropDown::DismissMode::automatic);
    dropDown->show();
    settle();
    // One tap does two things in this mode: it dismisses the list and still presses the button
    // below.
    EXPECT_TRUE(tap(*window, {300, 600}));
    EXPECT_EQ(taps, 1);
    // The platform may hit-test a touch more than once.
    EXPECT_EQ(dropDown->hitTest({300, 600}), nullptr);
    EXPECT_EQ(events, (std::vector<std::string>{"doc willShow", "doc cancel"}));
    // A touch on the list is the list's.
    dropDown->show();
    settle();
    // The point lies in the first row, y 100 to 144, so the hit test has to return a view and
    // leave the touch with the list.
    EXPECT_NE(dropDown->hitTest({60, 110}), nullptr);
}

TEST_F(DropDownTest, TheRuntimeShowAnswersWithTwoKeys) {
    auto dropDown = makeDropDown(items(2));
    const auto answer = dropDown->objc_show();
    ASSERT_EQ(answer.size(), 2u);
    // std::get throws if the value holds another type, so the answer must carry a bool and a
    // double. The second key is spelled with a capital S, unlike the offscreenHeight field of
    // show().
    EXPECT_EQ(std::get<bool>(answer.at("canBeDisplayed")), true);
    EXPECT_EQ(std::get<double>(answer.at("offScreenHeight")), 0);
}

TEST_F(DropDownTest, TheArrowSitsAboveTheListInItsColour) {
    auto dropDown = makeDropDown(items(2));
    // The arrow goes into the container, which exists only after the queued set-up.
    settle();
    dropDown->setArrowIndicationX(30);
    // The arrow is added after the table, so it is the container's last subview and the table
    // keeps index 0, where table() looks for it.
    auto arrow = std::dynamic_pointer_cast<ui::ImageView>(container(*dropDown)->subviews().back());
    ASSERT_TRUE(arrow);
    // A height of 10 at y -10 makes the arrow end exactly at the top edge of the list.
    EXPECT_EQ(arrow->frame(), (ui::Rect{30, -10, 15, 10}));
    EXPECT_EQ(arrow->tintColor(), DropDownConstant::UI::BackgroundColor);
    EXPECT_EQ(arrow->image()->size(), (ui::Size{20, 10}));
    EXPECT_EQ(arrow->image()->renderingMode(), ui::ImageRenderingMode::alwaysTemplate);
    // The arrow is a template image coloured by its tint, so it has to follow each change of the
    // list's colour.
    dropDown->setTableViewBackgroundColor(ui::Color::redColor());
    EXPECT_EQ(arrow->tintColor(), ui::Color::redColor());
    dropDown->setArrowIndicationX(std::nullopt);
    EXPECT_EQ(arrow->superview(), nullptr);
}

TEST_F(DropDownTest, TheKeyboardListenerKeepsTheEndFrame) {
    auto& listener = KeyboardListener::sharedInstance();
    // Has to come before the notification is posted, otherwise nobody records it.
    DropDown::startListeningToKeyboard();
    // The frame ends at 400 + 267 = 667, the bottom of the fixture's window.
    postKeyboardWillShow(ui::Rect{0, 400, 375, 267});
    EXPECT_TRUE(listener.isVisible);
    EXPECT_EQ(listener.keyboardFrame, (ui::Rect{0, 400, 375, 267}));
    foundation::NotificationCenter::defaultCenter().post(ui::kKeyboardWillHideNotification);
    EXPECT_FALSE(listener.isVisible);
    EXPECT_EQ(listener.keyboardFrame, ui::Rect::zero());
}

TEST_F(DropDownTest, CellsPaintTheirOwnSelectedLook) {
    auto cell = ui::make<DropDownCell>();
    // Called by hand because the cell is made directly instead of being loaded from a layout.
    cell->awakeFromNib();
    EXPECT_EQ(cell->backgroundColor(), ui::Color::clearColor());
    cell->setSelected(true);  // no colour yet: nothing changes
    EXPECT_EQ(cell->backgroundColor(), ui::Color::clearColor());
    cell->setSelectedBackgroundColor(ui::Color::redColor());
    cell->setSelected(true);
    EXPECT_EQ(cell->backgroundColor(), ui::Color::redColor());
    // Releasing a highlight clears the look even though the cell is selected.
    cell->setHighlighted(true);
    cell->setHighlighted(false);
    EXPECT_TRUE(cell->isSelected());
    EXPECT_EQ(cell->backgroundColor(), ui::Color::clearColor());
    ui::Animation::clearRecorded();
    // The second argument asks for animation: the colour is final at once and a 0.3 second
    // animation is recorded.
    cell->setSelected(true, true);
    EXPECT_EQ(cell->backgroundColor(), ui::Color::redColor());
    ASSERT_FALSE(ui::Animation::recorded().empty());
    EXPECT_EQ(ui::Animation::recorded().front()->duration, 0.3);
}

TEST_F(DropDownTest, AForeignCellLayoutStopsTheProgram) {
    // Registers a layout that makes a plain table cell. It must exist under this name before the
    // layout is looked up below.
    ui::Nib::registerLayout("NotADropDownCell", [] { return ui::make<ui::TableViewCell>(); });
    auto dropDown = makeDropDown(items(2));
    dropDown->setCellNib(ui::Nib::named("NotADropDownCell"));
    // The statement runs in a child process, so the abort does not end the test run. The text is
    // matched as a pattern against what the child writes to its error output.
    EXPECT_DEATH(dropDown->show(), "the cell layout must make a DropDownCell");
}

}  // namespace
}  // namespace tarvo::testing
