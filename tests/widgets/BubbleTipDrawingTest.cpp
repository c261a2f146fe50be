/*
 * Checks the bubble's shape at two levels. The outline tests call the static pathWith with plain
 * numbers and compare path elements, bounds or contained points, with no view involved. The
 * drawing tests show a real tip in a container, let any animation settle, render it, and then
 * inspect the corner radius, single pixels or a whole reference image.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include "tarvo/platform/ui/BezierPath.h"
#include "tarvo/platform/ui/TextMeasurer.h"
#include "tarvo/widgets/BubbleTip.h"
#include "tests/support/ui/RenderToPng.h"
#include "tests/support/ui/UiTestScope.h"
#include "tests/widgets/BubbleTipTestSupport.h"

namespace tarvo {
namespace {

using ui::PathElement;
using ui::Point;
using ui::Rect;

constexpr double pi = std::numbers::pi;

// The path is built from __FILE__, so the image is looked up in the reference folder beside this
// source. If the compiler is given a relative path, the result is relative to the working
// directory too.
std::string referenceImage(const std::string& name) {
    return (std::filesystem::path(__FILE__).parent_path() / "reference" / name).string();
}

// Arrow 8 x 8, border 1, corner radius 4.
TEST(BubbleTipOutline, UpStartsAtTheTipAndRunsRoundTheBodyAboveTheArrow) {
    // Body: W' = 62 - 2 = 60, H' = 32 - 8 - 2 = 22.
    const auto path =
        BubbleTip::pathWith({0, 0, 62, 32}, {40, 50, 62, 32}, BubbleTipDirection::up, {8, 8}, {20, 32}, 1, 4);
    // The border pulls the tip in from y 32 to 31; the arrow's base lies 8 above it at 23, from 20
    // - 4 to 20 + 4. Angles grow downwards from the x axis, so the first arc about (56, 17) starts
    // at (56, 21), where the line before it ends, and stops at (60, 17). The frame's origin (40,
    // 50) leaves no trace: the path is in the bubble's own coordinates.
    const std::vector<PathElement> expected{
        PathElement::moveTo({20, 31}), PathElement::lineTo({24, 23}),
        PathElement::lineTo({56, 21}), PathElement::arc({56, 17}, 4, pi / 2, 0, false),
        PathElement::lineTo({60, 5}),  PathElement::arc({56, 5}, 4, 0, 3 * pi / 2, false),
        PathElement::lineTo({5, 1}),   PathElement::arc({5, 5}, 4, 3 * pi / 2, pi, false),
        PathElement::lineTo({1, 17}),  PathElement::arc({5, 17}, 4, pi, pi / 2, false),
        PathElement::lineTo({16, 23}), PathElement::closePath(),
    };
    EXPECT_EQ(path.elements(), expected);
}

TEST(BubbleTipOutline, LeftStartsAtTheTipOnTheRightEdge) {
    // Body: W' = 70 - 8 - 2 = 60, H' = 24 - 2 = 22.
    const auto path =
        BubbleTip::pathWith({0, 0, 70, 24}, {0, 0, 70, 24}, BubbleTipDirection::left, {8, 8}, {70, 12}, 1, 4);
    // The arrow is turned on its side: tip at 70 - 1 = 69, base at 69 - 8 = 61, from y 8 to 16.
    // The body is still followed with falling angles, so the corners come in the order top right,
    // top left, bottom left, bottom right.
    const std::vector<PathElement> expected{
        PathElement::moveTo({69, 12}), PathElement::lineTo({61, 8}),
        PathElement::lineTo({59, 5}),  PathElement::arc({55, 5}, 4, 0, 3 * pi / 2, false),
        PathElement::lineTo({5, 1}),   PathElement::arc({5, 5}, 4, 3 * pi / 2, pi, false),
        PathElement::lineTo({1, 17}),  PathElement::arc({5, 17}, 4, pi, pi / 2, false),
        PathElement::lineTo({55, 21}), PathElement::arc({55, 17}, 4, pi / 2, 0, false),
        PathElement::lineTo({61, 16}), PathElement::closePath(),
    };
    EXPECT_EQ(path.elements(), expected);
}

// With border and radius left at their defaults, the outline has to fill the given rectangle
// exactly, arrow included.
TEST(BubbleTipOutline, EachDirectionCoversItsBodyAndArrowWithoutBorder) {
    const Rect vertical{0, 0, 62, 32}, horizontal{0, 0, 70, 24};
    EXPECT_EQ(BubbleTip::pathWith(vertical, vertical, BubbleTipDirection::up, {8, 8}, {20, 32}).bounds(),
              vertical);
    EXPECT_EQ(BubbleTip::pathWith(vertical, vertical, BubbleTipDirection::down, {8, 8}, {20, 0}).bounds(),
              vertical);
    EXPECT_EQ(
        BubbleTip::pathWith(horizontal, horizontal, BubbleTipDirection::left, {8, 8}, {70, 12}).bounds(),
        horizontal);
    EXPECT_EQ(
        BubbleTip::pathWith(horizontal, horizontal, BubbleTipDirection::right, {8, 8}, {0, 12}).bounds(),
        horizontal);
    // The body of an upward bubble stops above the arrow.
    const auto up = BubbleTip::pathWith(vertical, vertical, BubbleTipDirection::up, {8, 8}, {20, 32});
    // The body ends at 32 - 8 = 24. At x = 1, far from the arrow's base (16 to 24), y 23 is inside
    // and y 25 outside, while (20, 30) lies within the arrow.
    EXPECT_TRUE(up.contains({1, 23}));
    EXPECT_FALSE(up.contains({1, 25}));
    EXPECT_TRUE(up.contains({20, 30}));
}

// The first rectangle, the arrow size and the arrow position are deliberately odd, because none of
// them may count here. The size comes from the frame: 62 - 2 * 2 = 58 by 24 - 2 * 2 = 20.
TEST(BubbleTipOutline, WithoutArrowItIsTheRoundedFrameInsetByTheBorder) {
    const auto path =
        BubbleTip::pathWith({0, 0, 1, 1}, {30, 40, 62, 24}, BubbleTipDirection::none, {8, 8}, {5, 5}, 2, 6);
    EXPECT_EQ(path, ui::BezierPath::roundedRect({2, 2, 58, 20}, 6));
}

class BubbleTipDrawing : public ::testing::Test {
  protected:
    testing::UiTestScope scope;
    std::shared_ptr<ui::View> container = ui::View::create({0, 0, 300, 200});
    std::shared_ptr<BubbleTip> tip = BubbleTip::create();
};

// Both bubbles are 40 high, but the arrow takes part of the height only above or below the target.
// Upwards the body is 40 - 8 = 32 high and the radius 16; to the left it is the full 40 and the
// radius 20.
TEST_F(BubbleTipDrawing, RoundedBubblesTakeHalfTheBodyHeightAsRadius) {
    ui::ScopedTextMeasurer measurer{std::make_shared<ui::FixedAdvanceTextMeasurer>()};
    tip->setFont(ui::Font::systemFont(10));  // one line 12 high
    tip->setEntranceAnimation(BubbleTipEntranceAnimation::none);
    tip->setRounded(true);

    tip->setPadding(10);  // 12 + 20 + 8 = 40 high
    tip->show("Hola", BubbleTipDirection::up, 200, container, {100, 100, 20, 20});
    ASSERT_EQ(tip->frame().size.height, 40);
    testing::renderView(*tip);
    EXPECT_EQ(tip->cornerRadius(), 16);

    tip->setPadding(14);  // 12 + 28 = 40 high
    // The target sits farther right to leave room beside it: 200 - 2 * 14 - 8 = 164 for a short
    // word. If the text wrapped, the height would no longer be 40 and the assertion below would
    // stop the test.
    tip->show("Hola", BubbleTipDirection::left, 200, container, {200, 100, 20, 20});
    ASSERT_EQ(tip->frame().size.height, 40);
    testing::renderView(*tip);
    EXPECT_EQ(tip->cornerRadius(), 20);
}

TEST_F(BubbleTipDrawing, FillsTheBubbleAndLeavesTheRestClear) {
    ui::ScopedTextMeasurer measurer{std::make_shared<ui::FixedAdvanceTextMeasurer>()};
    // Without an entrance the bubble has its full size at once, so it can be rendered without
    // advancing the clock.
    tip->setEntranceAnimation(BubbleTipEntranceAnimation::none);
    tip->setBubbleColor(ui::Color::rgba(0, 0, 1, 1));
    tip->show("", BubbleTipDirection::up, 200, container, {100, 100, 20, 20});  // 12 x 20, arrow at 6
    auto image = testing::renderView(*tip, 1, std::nullopt);
    ASSERT_TRUE(image);
    // Inside the body, at the arrow's tip, and beside the arrow.
    EXPECT_EQ(image->pixel(6, 6).alpha, 1);
    EXPECT_EQ(image->pixel(6, 6).blue, 1);
    // The arrow narrows from 8 at y 12 to a point at y 20, so a pixel near its tip may be partly
    // covered; half is enough. The corner at (0, 19) is beside it and must stay empty.
    EXPECT_GT(image->pixel(6, 17).alpha, 0.5);
    EXPECT_EQ(image->pixel(0, 19).alpha, 0);
}

// The security-code hint of the saved-card carousel, as the user sees it over the help button.
TEST_F(BubbleTipDrawing, TheCarouselHintMatchesItsReferenceImage) {
    testing::styleLikeTheCarousel(*tip);
    // Held in a local for the whole test, since the tip does not keep its container alive.
    auto face = ui::View::create({0, 0, 300, 190});
    const Rect help{250, 140, 24, 24};
    tip->show(testing::kSecurityCodeHint, BubbleTipDirection::up, 220, face, help);
    scope.advance(0.5);
    tip->stopActionAnimation();  // hold still for the picture
    // Longer than the 0.5 s the action animation takes to ease back. A leftover transform would
    // shift both the converted arrow position and the picture, hence the identity check.
    scope.advance(1);
    ASSERT_TRUE(tip->transform().isIdentity());
    // The arrow points down at the button's middle, 2 points above it.
    const Point arrow = tip->convert(tip->arrowPosition(), face);
    // The arrow's position is in the bubble's coordinates and is converted to the face's, so the
    // check holds even if the bubble was pushed away from an edge. Expected: (262, 138).
    EXPECT_NEAR(arrow.x, help.midX(), 1e-9);
    EXPECT_NEAR(arrow.y, help.origin.y - 2, 1e-9);
    auto image = testing::renderView(*tip, 2);
    ASSERT_TRUE(image);
    EXPECT_TRUE(testing::matchesReferenceImage(*image, referenceImage("BubbleTipCarouselHint.png"), 8, 40));
}

}  // namespace
}  // namespace tarvo
