#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>

#include "tarvo/platform/ui/TextMeasurer.h"
#include "tarvo/widgets/BubbleTip.h"
#include "tests/support/ui/UiTestScope.h"
#include "tests/widgets/BubbleTipTestSupport.h"

namespace tarvo {
namespace {

using testing::InspectableBubbleTip;
using testing::rectNear;
using ui::Point;
using ui::Rect;

// Text measured at a fixed advance: with the 10-point font every character is 5 wide and a line 12
// high, so "Hola mundo" is 50 x 12 on one line.
class BubbleTipLayout : public ::testing::Test {
  protected:
    testing::UiTestScope scope;
    ui::ScopedTextMeasurer measurer{std::make_shared<ui::FixedAdvanceTextMeasurer>(0.5, 1.2)};
    std::shared_ptr<ui::View> container = ui::View::create({0, 0, 300, 200});
    std::shared_ptr<InspectableBubbleTip> tip = ui::make<InspectableBubbleTip>();

    BubbleTipLayout() {
        tip->setFont(ui::Font::systemFont(10));
        tip->setEntranceAnimation(BubbleTipEntranceAnimation::none);
        tip->setEdgeMargin(5);
        tip->setOffset(2);
    }

    void show(BubbleTipDirection direction, Rect from, const std::string& text = "Hola mundo",
              double maxWidth = 220) {
        tip->show(text, direction, maxWidth, container, from);
    }
};

struct PlacementCase {
    const char* name;
    BubbleTipDirection direction;
    Rect from;
    Rect frame;
    Point arrow;
    Point anchor;
};

void PrintTo(const PlacementCase& c, std::ostream* out) {
    *out << c.name;
}

// Container 300 x 200, padding 6, arrow 8 x 8, offset 2, edge margin 5, no insets, no border.
// Above or below: the bubble is 62 x 32 (50 + 2 x 6 wide, 12 + 2 x 6 + 8 high).
// Beside: 70 x 24 (50 + 2 x 6 + 8 wide, 12 + 2 x 6 high) unless the room beside the target wraps the text.
// Without arrow: 62 x 24.
const PlacementCase kPlacements[] = {
    // midX 10: x = 10 - 31 < 0 -> margin 5; y = 100 - 32 - 2; arrow at 10 - 5.
    {"UpNearLeftEdge", BubbleTipDirection::up, {0, 100, 20, 20}, {5, 66, 62, 32}, {5, 32}, {5.0 / 62, 1}},
    // midX 295: x = 264 runs past 300 -> 300 - 62 - 5 = 233; arrow at 295 - 233.
    {"UpNearRightEdge", BubbleTipDirection::up, {290, 100, 10, 20}, {233, 66, 62, 32}, {62, 32}, {1, 1}},
    // Nothing keeps a vertical bubble inside the container's height: above the top it goes.
    {"UpNearTopEdge", BubbleTipDirection::up, {100, 0, 20, 20}, {79, -34, 62, 32}, {31, 32}, {0.5, 1}},
    // y = maxY 200 + 2; the arrow is on the top edge.
    {"DownNearBottomEdge",
     BubbleTipDirection::down,
     {100, 190, 20, 10},
     {79, 202, 62, 32},
     {31, 0},
     {0.5, 0}},
    {"DownNearLeftEdge", BubbleTipDirection::down, {0, 20, 20, 20}, {5, 42, 62, 32}, {5, 0}, {5.0 / 62, 0}},
    {"DownNearRightEdge",
     BubbleTipDirection::down,
     {280, 20, 20, 20},
     {233, 42, 62, 32},
     {57, 0},
     {57.0 / 62, 0}},
    // Room beside the target: 50 - 2 x 6 - 8 = 30 wraps "Hola" / "mundo" (25 x 24): bubble 45 x 36;
    // x = 50 - 45 - 2, y = 110 - 18; the arrow tip is on the right edge.
    {"LeftNearLeftEdge", BubbleTipDirection::left, {50, 100, 20, 20}, {3, 92, 45, 36}, {45, 18}, {1, 0.5}},
    // midY 5: y = 5 - 12 < 0 -> margin 5; x = 200 - 70 - 2.
    {"LeftNearTopEdge", BubbleTipDirection::left, {200, 0, 20, 10}, {128, 5, 70, 24}, {70, 0}, {1, 0}},
    // Room: 300 - 250 - 20 - 12 - 8 = 10 wraps two characters a line (10 x 60): bubble 30 x 72 at
    // x = 270 + 2, y = 110 - 36. Nothing keeps it inside the container's width.
    {"RightNearRightEdge",
     BubbleTipDirection::right,
     {250, 100, 20, 20},
     {272, 74, 30, 72},
     {0, 36},
     {0, 0.5}},
    // midY 190: y = 178 runs past 200 -> 200 - 24 - 5 = 171; arrow at 190 - 171.
    {"RightNearBottomEdge",
     BubbleTipDirection::right,
     {20, 185, 20, 10},
     {42, 171, 70, 24},
     {0, 19},
     {0, 19.0 / 24}},
    // Centred on (295, 195), then pulled inside with the margin.
    {"NoneNearBottomRightCorner",
     BubbleTipDirection::none,
     {290, 190, 10, 10},
     {233, 171, 62, 24},
     {0, 0},
     {0.5, 0.5}},
    {"NoneNearTopLeftCorner", BubbleTipDirection::none, {0, 0, 10, 10}, {5, 5, 62, 24}, {0, 0}, {0.5, 0.5}},
};

class BubbleTipPlacement : public BubbleTipLayout, public ::testing::WithParamInterface<PlacementCase> {};

TEST_P(BubbleTipPlacement, FramesTheBubbleAndPointsTheArrowAtTheTarget) {
    const PlacementCase& c = GetParam();
    show(c.direction, c.from);
    EXPECT_TRUE(rectNear(tip->frame(), c.frame));
    EXPECT_NEAR(tip->arrowPosition().x, c.arrow.x, 1e-9);
    EXPECT_NEAR(tip->arrowPosition().y, c.arrow.y, 1e-9);
    EXPECT_NEAR(tip->layer().anchorPoint().x, c.anchor.x, 1e-9);
    EXPECT_NEAR(tip->layer().anchorPoint().y, c.anchor.y, 1e-9);
    EXPECT_EQ(tip->direction(), c.direction);
    EXPECT_EQ(tip->backgroundColor(), ui::Color::clearColor());
    // The label sits on the content rectangle.
    EXPECT_EQ(tip->label()->frame(), tip->contentRect());
    EXPECT_EQ(tip->label()->superview(), tip);
}

INSTANTIATE_TEST_SUITE_P(EachDirectionNearEachEdge, BubbleTipPlacement, ::testing::ValuesIn(kPlacements),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(BubbleTipLayout, ContentMovesPastTheArrowAndBesideTheTargetTheTextWrapsInTheRoomLeft) {
    show(BubbleTipDirection::down, {100, 190, 20, 10});
    EXPECT_EQ(tip->contentRect(), Rect(6, 14, 50, 12));  // below the 8-high arrow

    show(BubbleTipDirection::right, {250, 100, 20, 20});
    EXPECT_EQ(tip->wrapWidth(), 10);
    EXPECT_EQ(tip->contentRect(), Rect(14, 6, 10, 60));  // past the arrow on the left

    show(BubbleTipDirection::left, {50, 100, 20, 20});
    EXPECT_EQ(tip->wrapWidth(), 30);
    EXPECT_EQ(tip->contentRect(), Rect(6, 6, 25, 24));

    show(BubbleTipDirection::up, {100, 100, 20, 20});
    EXPECT_EQ(tip->wrapWidth(), 220);  // above and below keep the caller's width
}

TEST_F(BubbleTipLayout, ABubbleWiderThanTheContainerEndsAtTheRightEdgeRule) {
    container->setFrame({0, 0, 40, 200});
    show(BubbleTipDirection::up, {10, 100, 20, 20});
    EXPECT_EQ(tip->frame().origin.x, 40 - 62 - 5);
}

TEST_F(BubbleTipLayout, BorderWidensTheFrameButNotTheArrow) {
    tip->setBorderWidth(2);
    show(BubbleTipDirection::up, {0, 100, 20, 20});
    EXPECT_TRUE(rectNear(tip->frame(), {5, 66, 66, 36}));
    EXPECT_EQ(tip->arrowPosition(), Point(5, 32));
}

TEST_F(BubbleTipLayout, BubbleOffsetIsCorrectedAndTheCorrectionKept) {
    // 20 is past the arrow (at 5): it becomes 5 - 8 and slides the bubble 3 to the left.
    tip->setBubbleOffset(20);
    show(BubbleTipDirection::up, {0, 100, 20, 20});
    EXPECT_EQ(tip->bubbleOffset(), -3);
    EXPECT_TRUE(rectNear(tip->frame(), {2, 66, 62, 32}));
    EXPECT_EQ(tip->arrowPosition(), Point(5, 32));  // measured before the slide

    // Farther left than the bubble is wide: back by the arrow's distance from the left, less its width.
    tip->setBubbleOffset(-100);
    show(BubbleTipDirection::up, {100, 100, 20, 20});  // x = 79, arrow at 31
    EXPECT_EQ(tip->bubbleOffset(), -(31 - 8));
    EXPECT_TRUE(rectNear(tip->frame(), {79 - 23, 66, 62, 32}));

    // Left of the arrow: the arrow's width and the margin, then no farther than the room on the left.
    tip->setBubbleOffset(-4);
    show(BubbleTipDirection::up, {10, 100, 20, 20});  // x = 5, arrow at 15: -13, then 5 - 5
    EXPECT_EQ(tip->bubbleOffset(), 0);
    EXPECT_TRUE(rectNear(tip->frame(), {5, 66, 62, 32}));

    // To the right, no farther than the room on the right less the margin.
    tip->setBubbleOffset(20);
    show(BubbleTipDirection::up, {250, 100, 20, 20});  // x = 229, 9 to spare
    EXPECT_EQ(tip->bubbleOffset(), 9 - 5);
    EXPECT_TRUE(rectNear(tip->frame(), {233, 66, 62, 32}));

    // Beside the target the slide runs along the height.
    tip->setBubbleOffset(50);
    show(BubbleTipDirection::right, {20, 100, 20, 20});  // y = 98, arrow at 12
    EXPECT_EQ(tip->bubbleOffset(), 12 - 8);
    EXPECT_EQ(tip->frame().origin.y, 98 + 4);
}

TEST_F(BubbleTipLayout, EmptyContentGivesTheBareBubble) {
    show(BubbleTipDirection::up, {100, 100, 20, 20}, "");
    EXPECT_EQ(tip->frame().size, ui::Size(12, 20));
}

TEST_F(BubbleTipLayout, ABubbleWithoutExtentTurnsAboutItsMiddleInsteadOfDividingByZero) {
    tip->setPadding(0);
    show(BubbleTipDirection::up, {100, 100, 20, 20}, "");
    EXPECT_EQ(tip->frame().size, ui::Size(0, 8));
    EXPECT_EQ(tip->layer().anchorPoint(), Point(0.5, 1));

    tip->setArrowSize({8, 0});
    show(BubbleTipDirection::left, {100, 100, 20, 20}, "");
    EXPECT_EQ(tip->frame().size, ui::Size(0, 0));
    EXPECT_EQ(tip->layer().anchorPoint(), Point(1, 0.5));
    EXPECT_TRUE(std::isfinite(tip->frame().origin.x) && std::isfinite(tip->frame().origin.y));
}

TEST_F(BubbleTipLayout, MeasuresTheAttributedTextOverThePlainOneAndAViewOverBoth) {
    const ui::Font font = ui::Font::systemFont(9);  // 4.5 a character, lines 10.8 high
    const ui::EdgeInsets insets{1, 2, 3, 4};
    const ui::AttributedString attributed("abcdefgh", {ui::Font::systemFont(10), std::nullopt, std::nullopt});
    auto view = ui::View::create({0, 0, 33, 17});

    // Origin after padding and insets; the size grows outward to whole points (13.5 x 10.8).
    EXPECT_EQ(tip->textBounds(std::string("abc"), std::nullopt, nullptr, font, 6, insets, 100),
              Rect(8, 7, 14, 11));
    EXPECT_EQ(tip->textBounds(std::string("abc"), attributed, nullptr, font, 6, insets, 100),
              Rect(8, 7, 40, 12));
    EXPECT_EQ(tip->textBounds(std::string("abc"), attributed, view, font, 6, insets, 100),
              Rect(8, 7, 33, 17));
    EXPECT_EQ(tip->textBounds(std::nullopt, std::nullopt, nullptr, font, 6, insets, 100), Rect(8, 7, 0, 0));
}

TEST_F(BubbleTipLayout, AWrappingWidthOfZeroOrLessStillWraps) {
    const ui::Font font = ui::Font::systemFont(10);
    // At width 0 every character of "Hola mundo" takes a line of its own: 9 lines of 5 x 12.
    for (double width : {0.0, -10.0, std::numeric_limits<double>::quiet_NaN()}) {
        EXPECT_EQ(tip->textBounds(std::string("Hola mundo"), std::nullopt, nullptr, font, 0, {}, width),
                  Rect(0, 0, 5, 108))
            << width;
    }
    // The room right of a target at the container's edge is negative: the bubble stays narrow.
    show(BubbleTipDirection::right, {280, 100, 10, 10});
    EXPECT_LT(tip->wrapWidth(), 0);
    EXPECT_EQ(tip->contentRect().size.width, 5);
}

TEST_F(BubbleTipLayout, WithoutContainerNothingIsLaidOut) {
    tip->setFrom({10, 10, 20, 20});
    EXPECT_EQ(tip->frame(), Rect());
    EXPECT_FALSE(tip->label()->superview());
    EXPECT_FALSE(tip->tapGestureRecognizer());
    EXPECT_EQ(tip->setupVertically(), std::make_pair(Rect(), Point()));
    EXPECT_EQ(tip->setupHorizontally(), std::make_pair(Rect(), Point()));
    EXPECT_EQ(tip->rectContained({1, 2, 3, 4}), Rect());

    // A released container counts as none.
    show(BubbleTipDirection::up, {100, 100, 20, 20});
    const Rect placed = tip->frame();
    tip->removeFromSuperview();
    container.reset();
    tip->setFrom({0, 0, 10, 10});
    EXPECT_EQ(tip->frame(), placed);
}

TEST_F(BubbleTipLayout, TheMaskCoversTheContainerOnlyWhileAskedFor) {
    tip->setShouldShowMask(true);
    show(BubbleTipDirection::up, {100, 100, 20, 20});
    auto mask = tip->backgroundMask();
    ASSERT_TRUE(mask);
    EXPECT_EQ(mask->frame(), container->bounds());
    EXPECT_EQ(mask->backgroundColor(), ui::Color::rgba(0, 0, 0, 0.6));
    ASSERT_EQ(container->subviews().size(), 2u);
    EXPECT_EQ(container->subviews()[0], mask);  // under the bubble
    EXPECT_EQ(container->subviews()[1], tip);

    tip->setShouldShowMask(false);
    show(BubbleTipDirection::up, {100, 100, 20, 20});
    EXPECT_EQ(tip->backgroundMask(), mask);  // kept for later
    EXPECT_FALSE(mask->superview());         // but not shown again
}

TEST_F(BubbleTipLayout, RecognisersAreMadeOnceAndTheSwipeFollowsItsDirection) {
    show(BubbleTipDirection::up, {100, 100, 20, 20});
    auto tap = tip->tapGestureRecognizer();
    ASSERT_TRUE(tap);
    EXPECT_FALSE(tap->cancelsTouchesInView);
    EXPECT_EQ(tip->gestureRecognizers().size(), 1u);
    EXPECT_TRUE(tip->tapOutsideRecognizer());
    EXPECT_FALSE(tip->swipeRecognizer());  // off by default

    tip->setShouldDismissOnSwipeOutside(true);
    tip->setSwipeRemoveGestureDirection(ui::SwipeDirection::left);
    show(BubbleTipDirection::up, {100, 100, 20, 20});
    ASSERT_TRUE(tip->swipeRecognizer());
    EXPECT_EQ(tip->swipeRecognizer()->direction, ui::SwipeDirection::left);
    tip->setSwipeRemoveGestureDirection(ui::SwipeDirection::down);
    EXPECT_EQ(tip->swipeRecognizer()->direction, ui::SwipeDirection::down);
    EXPECT_EQ(tip->tapGestureRecognizer(), tap);
    EXPECT_EQ(tip->gestureRecognizers().size(), 1u);
}

TEST_F(BubbleTipLayout, ContainmentComparesWithTheContainerFrame) {
    show(BubbleTipDirection::none, {100, 100, 20, 20});
    EXPECT_EQ(tip->rectContained({-10, -10, 50, 50}), Rect(5, 5, 50, 50));
    EXPECT_EQ(tip->rectContained({280, 190, 50, 50}), Rect(300 - 50 - 5, 200 - 50 - 5, 50, 50));
    EXPECT_EQ(tip->rectContained({10, 20, 50, 50}), Rect(10, 20, 50, 50));
}

}  // namespace
}  // namespace tarvo
