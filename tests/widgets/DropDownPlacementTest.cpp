#include <gtest/gtest.h>

#include "tarvo/platform/ui/BarButtonItem.h"
#include "tests/widgets/DropDownTestSupport.h"

namespace tarvo::testing {
namespace {

using Placement = DropDownFixture;

struct Case {
    const char* name;
    ui::Rect anchor;
    int rows;
    DropDown::Direction direction;
    ui::Rect expected;  // the list's box in window points
    double offscreen;
};

// Window 375 x 667, rows of 44, padding 20: below fits when anchor top + rows x 44 <= 647.
TEST_F(Placement, ListSitsBelowOrAboveTheAnchorByTheRoomLeft) {
    const Case cases[] = {
        // Top edge on the anchor's top edge: with zero offsets the list covers the anchor.
        {"below", {20, 100, 200, 40}, 3, DropDown::Direction::any, {20, 100, 200, 132}, 0},
        // 560 + 220 overflows by 133 below; above, 600 - 220 = 380 is clear of the top.
        {"above", {20, 560, 200, 40}, 5, DropDown::Direction::any, {20, 380, 200, 220}, 0},
        // Forced up with 440 points of rows: y 140 - 440 is pinned at 20, 320 points scroll.
        {"top pinned", {20, 100, 200, 40}, 10, DropDown::Direction::top, {20, 20, 200, 120}, 320},
        // Forced down near the bottom: 500 + 176 - 647 = 29 points scroll.
        {"bottom cut", {20, 500, 200, 40}, 4, DropDown::Direction::bottom, {20, 500, 200, 147}, 29},
        // 103 points over on both sides: the tie goes below.
        {"tie", {20, 310, 200, 47}, 10, DropDown::Direction::any, {20, 310, 200, 337}, 103},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        button->setFrame(c.anchor);
        auto dropDown = makeDropDown(items(c.rows));
        dropDown->direction = c.direction;
        const auto result = dropDown->show();
        settle();
        EXPECT_TRUE(result.canBeDisplayed);
        EXPECT_EQ(result.offscreenHeight, c.offscreen);
        EXPECT_EQ(container(*dropDown)->frame(), c.expected);
        EXPECT_EQ(table(*dropDown)->isScrollEnabled, c.offscreen > 0);
        // The drop-down itself covers the window.
        EXPECT_EQ(dropDown->frame(), window->bounds());
        dropDown->hide();
        finishAnimations();
    }
}

TEST_F(Placement, TheKeyboardAndTheBottomMarginShortenTheListBelow) {
    button->setFrame({20, 300, 200, 40});
    auto dropDown = makeDropDown(items(4));  // 176 points
    dropDown->direction = DropDown::Direction::bottom;
    dropDown->show();
    settle();
    EXPECT_EQ(container(*dropDown)->frame(), (ui::Rect{20, 300, 200, 176}));

    // Keyboard top 451: the list ends 20 above it, at 431.
    postKeyboardWillShow(ui::Rect{0, 451, 375, 216});
    EXPECT_EQ(container(*dropDown)->frame(), (ui::Rect{20, 300, 200, 131}));

    postKeyboardWillHide();
    EXPECT_EQ(container(*dropDown)->frame(), (ui::Rect{20, 300, 200, 176}));

    // Without the keyboard: 20 + 200 above the window bottom.
    dropDown->setOffsetFromWindowBottom(200);
    settle();
    EXPECT_EQ(container(*dropDown)->frame(), (ui::Rect{20, 300, 200, 147}));
}

TEST_F(Placement, AListThatEndsAboveTheKeyboardIgnoresIt) {
    KeyboardListener::sharedInstance().isVisible = true;
    KeyboardListener::sharedInstance().keyboardFrame = {0, 451, 375, 216};
    button->setFrame({20, 100, 200, 40});
    auto dropDown = makeDropDown(items(3));
    dropDown->direction = DropDown::Direction::bottom;
    dropDown->setOffsetFromWindowBottom(500);  // the window limit, 147, applies instead
    const auto result = dropDown->show();
    EXPECT_EQ(result.offscreenHeight, 85);
}

TEST_F(Placement, WindowEdgesMoveAndNarrowTheList) {
    // Rows 15 + 18 x 7.5 + 15 = 165 wide, wider than the 60-point anchor: the list widens, then moves
    // left by its overflow of 300 + 165 - 375 = 90.
    button->setFrame({300, 100, 60, 40});
    auto dropDown = makeDropDown({"Documento Nacional", "Pasaporte"});
    dropDown->show();
    settle();
    EXPECT_EQ(container(*dropDown)->frame(), (ui::Rect{210, 100, 165, 88}));
    dropDown->hide();
    finishAnimations();

    // Wider than the window: starts at 0 and is narrowed to the window.
    button->setFrame({10, 100, 60, 40});
    dropDown->setWidth(500);
    dropDown->show();
    settle();
    EXPECT_EQ(container(*dropDown)->frame(), (ui::Rect{0, 100, 375, 88}));
}

TEST_F(Placement, OffsetsShiftTheListAndNarrowItByTheirX) {
    button->setFrame({20, 100, 200, 40});
    auto dropDown = makeDropDown(items(2));
    dropDown->setBottomOffset({10, 40});
    dropDown->show();
    settle();
    EXPECT_EQ(container(*dropDown)->frame(), (ui::Rect{30, 140, 190, 88}));
}

TEST_F(Placement, ABarButtonInTheRightHalfLinesTheListUpWithItsRightEdge) {
    // Rows "A".."C" fit in 15 + 8 (7.5 rounded up) + 15 = 38: the offset becomes 60 - 38 and stays.
    auto [item, dropDown] = showUnderBarButton(300);
    EXPECT_EQ(dropDown->bottomOffset(), (ui::Point{22, 0}));
    EXPECT_EQ(container(*dropDown)->frame(), (ui::Rect{322, 0, 38, 132}));
    EXPECT_EQ(container(*dropDown)->frame().maxX(), item->plainView()->frame().maxX());
    // The layout settles: the pass does not keep asking for itself.
    EXPECT_FALSE(dropDown->needsUpdateConstraints());
}

TEST_F(Placement, AnAnchorOutOfTheTreeCentresTheListInTheWindow) {
    auto dropDown = makeDropDown(items(3));
    button->removeFromSuperview();
    dropDown->show();
    settle();
    // 200 wide, 132 high around (187.5, 333.5).
    EXPECT_EQ(container(*dropDown)->frame(), (ui::Rect{87.5, 267.5, 200, 132}));
}

TEST_F(Placement, AListThatCannotShowARowIsNeverShownNorLeftInTheWindow) {
    auto empty = makeDropDown({});
    const auto constraintsBefore = window->constraints().size();
    for (int attempt = 0; attempt < 3; ++attempt) {
        const auto result = empty->show();
        EXPECT_FALSE(result.canBeDisplayed);
        EXPECT_EQ(result.offscreenHeight, 0);
        EXPECT_EQ(empty->superview(), nullptr);
        EXPECT_EQ(window->constraints().size(), constraintsBefore);
        EXPECT_EQ(DropDown::VisibleDropDown(), nullptr);
    }
    // The anchor at the very bottom, forced down: not one row fits.
    button->setFrame({20, 640, 200, 20});
    auto low = makeDropDown(items(3));
    low->direction = DropDown::Direction::bottom;
    const auto result = low->show();
    EXPECT_FALSE(result.canBeDisplayed);
    EXPECT_EQ(result.offscreenHeight, 640 + 132 - 647);
    EXPECT_EQ(low->superview(), nullptr);
}

TEST_F(Placement, AnOpenListThatNoLongerFitsHidesItself) {
    button->setFrame({20, 400, 200, 40});
    auto dropDown = makeDropDown(items(3));
    dropDown->direction = DropDown::Direction::bottom;
    ASSERT_TRUE(dropDown->show().canBeDisplayed);
    settle();
    postKeyboardWillShow(ui::Rect{0, 420, 375, 247});  // room for no row above 400
    finishAnimations();
    EXPECT_TRUE(dropDown->isHidden());
    EXPECT_EQ(dropDown->superview(), nullptr);
    EXPECT_EQ(DropDown::VisibleDropDown(), nullptr);
}

TEST_F(Placement, WithoutAWindowNothingShows) {
    auto dropDown = makeDropDown(items(3));
    ui::Application::shared().reset();
    const auto result = dropDown->show();
    EXPECT_FALSE(result.canBeDisplayed);
    EXPECT_EQ(result.offscreenHeight, 0);
}

}  // namespace
}  // namespace tarvo::testing
