/*
 * Checks a page control that draws a row of dots: its measured size, how it stores the current
 * page, how taps move it, when it asks to be redrawn, and the pixels it paints. Geometry and
 * paging are read back through getters, while colours, shapes and images are judged by rendering
 * the control over a transparent background and sampling single points. The tests on redrawing
 * first show the control in a window and let a display pass clear its mark, so that a mark found
 * later comes from the change under test. Appearance can come from the control's own settings or
 * from a delegate that answers per dot.
 */
#include "tarvo/pager/DotPageControl.h"

#include <gtest/gtest.h>

#include "tarvo/platform/ui/ImageContext.h"
#include "tarvo/platform/ui/Window.h"
#include "tests/support/ui/Interaction.h"
#include "tests/support/ui/RenderToPng.h"
#include "tests/support/ui/UiTestScope.h"

namespace tarvo::testing {
namespace {

using ui::Color;
using ui::Size;

class DotPageControlTest : public ::testing::Test {
  protected:
    // The default frame of 100 by 20 is what the sample points in most tests are computed from; a
    // test with bigger dots passes a taller one.
    std::shared_ptr<DotPageControl> make(int pages, ui::Rect frame = {0, 0, 100, 20}) {
        auto control = ui::make<DotPageControl>(frame);
        control->setNumberOfPages(pages);
        return control;
    }
    // Shows the control and lets the display pass clear its mark.
    void settle(const std::shared_ptr<DotPageControl>& control) {
        // A control already in a window is kept there, so this can be called repeatedly on the
        // same control, as the loop over setters does. The vector owns the windows until the test
        // ends.
        if (!control->window()) windows.push_back(showInWindow(control, Size{200, 200}));
        control->window()->layoutIfNeeded();
        // A failed ASSERT here leaves this helper but not the calling test, which then goes on.
        ASSERT_FALSE(control->needsDisplay());
    }
    // The colour at a point of the control, rendered at scale 2 over nothing.
    static Color colourAt(ui::View& view, ui::Point point) {
        // At scale 2 a pixel covers half a point, and the cast truncates: x 15.25 becomes 30.5 and
        // reads pixel 30. With no background, a point where nothing was drawn comes back clear,
        // which is how the tests tell an empty corner from a painted one.
        auto image = renderView(view, 2, std::nullopt);
        return image->pixel(static_cast<int>(point.x * 2), static_cast<int>(point.y * 2));
    }
    // The 0.02 margin absorbs rounding in the rendering and still separates a faded alpha of 0.25
    // from 0 and 1.
    static void expectColour(const Color& actual, const Color& expected, const char* what) {
        EXPECT_NEAR(actual.red, expected.red, 0.02) << what << " " << actual;
        EXPECT_NEAR(actual.green, expected.green, 0.02) << what << " " << actual;
        EXPECT_NEAR(actual.blue, expected.blue, 0.02) << what << " " << actual;
        EXPECT_NEAR(actual.alpha, expected.alpha, 0.02) << what << " " << actual;
    }

    // Declared before the windows so that it is destroyed after them.
    UiTestScope scope;
    std::vector<std::shared_ptr<ui::Window>> windows;
};

TEST_F(DotPageControlTest, DefaultsAndSizes) {
    auto control = make(5);
    EXPECT_EQ(control->dotSize(), 6);
    EXPECT_EQ(control->dotSpacing(), 10);
    EXPECT_EQ(control->dotShadowOffset(), (Size{0, 1}));
    EXPECT_EQ(control->selectedDotShadowOffset(), (Size{0, 1}));
    EXPECT_EQ(control->selectedDotSize(), 0);
    EXPECT_EQ(control->contentMode(), ui::ContentMode::redraw);
    EXPECT_TRUE(control->dotShape().isNone());
    EXPECT_FALSE(control->dotColor());

    struct Case {
        const char* name;
        bool vertical;
        double selectedSize;
        std::optional<Color> shadow;
        std::optional<Color> selectedShadow;
        Size row;
        Size fits;
    };
    const Color red = Color::redColor();
    // Five dots of 6 with four gaps of 10 make the row of 70. A selected dot of 10 adds its excess
    // of 4 to the length and raises the other side to a minimum of 36; at 40 it exceeds that
    // minimum and sets the height itself. A shadow adds the larger offset and the larger blur on
    // both sides, and one visible shadow colour is enough to count the offsets and blurs of both
    // kinds: 70 + 4 + 8 = 82.
    const Case cases[] = {
        {"plain", false, 0, {}, {}, {70, 6}, {70, 6}},
        {"plain, vertical", true, 0, {}, {}, {6, 70}, {6, 70}},
        {"larger selected dot", false, 10, {}, {}, {70, 6}, {74, 36}},
        {"larger selected dot, vertical", true, 10, {}, {}, {6, 70}, {36, 74}},
        {"selected dot above the minimum", false, 40, {}, {}, {70, 6}, {104, 40}},
        // Offsets (0, 1) and (2, 3), blurs 2 and 4: + (4, 6) + 8 each way.
        {"shadows", false, 0, red, {}, {70, 6}, {82, 20}},
        {"selected shadow only", false, 0, {}, red, {70, 6}, {82, 20}},
        {"clear shadows add nothing", false, 0, Color::clearColor(), Color::clearColor(), {70, 6}, {70, 6}},
        {"selected size and shadows", false, 10, red, red, {70, 6}, {86, 50}},
    };
    // One control serves all the cases, so each round sets every property the cases vary and
    // nothing carries over from the round before.
    for (const auto& c : cases) {
        control->setVertical(c.vertical);
        control->setSelectedDotSize(c.selectedSize);
        control->setDotShadowColor(c.shadow);
        control->setSelectedDotShadowColor(c.selectedShadow);
        control->setDotShadowBlur(2);
        control->setSelectedDotShadowBlur(4);
        control->setSelectedDotShadowOffset({2, 3});
        // The count asked for is not consulted: the current one is.
        EXPECT_EQ(control->sizeForNumberOfPages(99), c.row) << c.name;
        EXPECT_EQ(control->sizeThatFits({}), c.fits) << c.name;
        EXPECT_EQ(control->intrinsicContentSize(), c.fits) << c.name;
    }

    auto empty = make(0);
    // The row formula is not clamped: no dots and minus one gap of 10 give a length of -10.
    EXPECT_EQ(empty->sizeForNumberOfPages(0), (Size{-10, 6}));
}

TEST_F(DotPageControlTest, PagesAreClampedOrWrapped) {
    struct Case {
        bool wrap;
        int pages;
        int asked;
        int stored;
    };
    // Clamping with no pages yields -1, meaning no page at all, whereas wrapping with no pages
    // yields 0 and has to avoid dividing by the count. Wrapped results are never negative: -12
    // over 5 pages leaves a remainder of -2 and lands on 3, while -5 leaves 0 and must stay 0
    // rather than become 5.
    const Case cases[] = {
        {false, 5, 2, 2},
        {false, 5, -4, 0},
        {false, 5, 99, 4},
        {false, 0, 3, -1},
        {false, 0, -3, -1},
        {true, 5, -1, 4},
        {true, 5, 7, 2},
        {true, 5, -5, 0},
        {true, 0, 3, 0},
        // Further below zero than one round still lands on a page.
        {true, 5, -6, 4},
        {true, 5, -12, 3},
        {true, 3, -301, 2},
    };
    for (const auto& c : cases) {
        auto control = make(c.pages);
        // Wrapping has to be on before the page is set, because the setter turns the asked value
        // into a stored one at once.
        control->setWrapEnabled(c.wrap);
        control->setCurrentPage(c.asked);
        EXPECT_EQ(control->currentPage(), c.stored) << c.wrap << " " << c.pages << " " << c.asked;
    }

    auto control = make(10);
    control->setCurrentPage(5);
    // Lowering the count pulls the stored page along: page 5 becomes 2, the last of three, and
    // then -1.
    control->setNumberOfPages(3);
    EXPECT_EQ(control->currentPage(), 2);
    control->setNumberOfPages(0);
    EXPECT_EQ(control->currentPage(), -1);
}

TEST_F(DotPageControlTest, ATapMovesOnePageTowardsItsHalf) {
    struct Case {
        const char* name;
        bool vertical;
        ui::Point point;
        int expected;
    };
    // 100 x 20, on page 2 of 5.
    const Case cases[] = {
        {"right half", false, {75, 10}, 3},         {"left half", false, {25, 10}, 1},
        {"middle line", false, {50, 10}, 1},        {"vertical, lower half", true, {50, 15}, 3},
        {"vertical, upper half", true, {90, 5}, 1}, {"vertical, middle line", true, {90, 10}, 1},
    };
    for (const auto& c : cases) {
        auto control = make(5);
        control->setVertical(c.vertical);
        control->setCurrentPage(2);
        int changes = 0;
        control->addAction([&](ui::Control&) { ++changes; }, ui::ControlEvent::valueChanged);
        // Clears the redraw mark left by the setup, so the mark checked after the tap belongs to
        // the tap.
        settle(control);
        control->touchesBegan(c.point);
        control->touchesEnded(c.point);
        EXPECT_EQ(control->currentPage(), c.expected) << c.name;
        EXPECT_EQ(changes, 1) << c.name;
        EXPECT_TRUE(control->needsDisplay()) << c.name;
    }

    // At the ends: clamped, or round to the other end.
    auto control = make(3);
    control->touchesBegan({10, 10});
    control->touchesEnded({10, 10});
    EXPECT_EQ(control->currentPage(), 0);
    control->setWrapEnabled(true);
    // Still on page 0 after the clamped tap, so one step back now goes round to page 2.
    control->touchesBegan({10, 10});
    control->touchesEnded({10, 10});
    EXPECT_EQ(control->currentPage(), 2);

    // A deferred display waits for the owner.
    auto deferred = make(5);
    deferred->setDefersCurrentPageDisplay(true);
    settle(deferred);
    // Straight to the tracking hook: the touch's highlight changes redraw on their own.
    deferred->endTracking({80, 10});
    EXPECT_EQ(deferred->currentPage(), 1);
    EXPECT_FALSE(deferred->needsDisplay());
    deferred->updateCurrentPageDisplay();
    EXPECT_TRUE(deferred->needsDisplay());
}

TEST_F(DotPageControlTest, SettersRedrawOnlyForARealChange) {
    auto control = make(5);
    struct Case {
        const char* name;
        std::function<void(DotPageControl&)> change;
        bool redraws;
    };
    // The order of the cases matters, since they all change the same control: "same colour" and
    // "same shape" are repeats only because the case before each has just set that value. Sizes,
    // spacings and blurs are compared with a tolerance of about a thousandth, offsets exactly.
    // Setting the current page marks the control even when the page stays the same, while setting
    // the same count does not.
    const Case cases[] = {
        {"size within the threshold", [](DotPageControl& c) { c.setDotSize(6.0005); }, false},
        {"size past the threshold", [](DotPageControl& c) { c.setDotSize(6.01); }, true},
        {"spacing within the threshold", [](DotPageControl& c) { c.setDotSpacing(10.001); }, false},
        {"selected size", [](DotPageControl& c) { c.setSelectedDotSize(9); }, true},
        {"shadow blur within", [](DotPageControl& c) { c.setSelectedDotShadowBlur(0.0009); }, false},
        {"shadow offset, exact",
         [](DotPageControl& c) {
             c.setDotShadowOffset({0, 1.0000001});
         },
         true},
        {"same shadow offset",
         [](DotPageControl& c) {
             c.setSelectedDotShadowOffset({0, 1});
         },
         false},
        {"colour", [](DotPageControl& c) { c.setDotColor(Color::redColor()); }, true},
        {"same colour", [](DotPageControl& c) { c.setDotColor(Color::redColor()); }, false},
        {"shape", [](DotPageControl& c) { c.setDotShape(DotShape::square()); }, true},
        {"same shape", [](DotPageControl& c) { c.setDotShape(DotShape::square()); }, false},
        {"vertical", [](DotPageControl& c) { c.setVertical(true); }, false},
        {"wrap", [](DotPageControl& c) { c.setWrapEnabled(true); }, false},
        {"same page", [](DotPageControl& c) { c.setCurrentPage(c.currentPage()); }, true},
        {"same count", [](DotPageControl& c) { c.setNumberOfPages(5); }, false},
        {"count", [](DotPageControl& c) { c.setNumberOfPages(6); }, true},
        {"size change",
         [](DotPageControl& c) {
             c.setFrame({0, 0, 120, 20});
         },
         true},
    };
    for (const auto& c : cases) {
        // Without a fresh display pass here, a mark left by one case would make the next one
        // appear to redraw.
        settle(control);
        c.change(*control);
        EXPECT_EQ(control->needsDisplay(), c.redraws) << c.name;
    }
    EXPECT_DOUBLE_EQ(control->dotSize(), 6.01);
    // A change within the tolerance is dropped, not stored quietly: the 10.001 asked for above
    // left the spacing at exactly 10.
    EXPECT_EQ(control->dotSpacing(), 10);

    // A path is the control's own copy; an equal one changes nothing.
    ui::BezierPath star;
    star.move({0, -4});
    star.addLine({3, 4});
    star.addLine({-3, 4});
    star.close();
    control->setSelectedDotShape(star);
    // The first assignment was a real change and left a mark, which must go before the equal path
    // is assigned.
    settle(control);
    control->setSelectedDotShape(star);
    EXPECT_FALSE(control->needsDisplay());
    ASSERT_TRUE(control->selectedDotShape().path());
    EXPECT_EQ(*control->selectedDotShape().path(), star);
}

// Answers for selected indexes and returns nothing for the others, so one rendering shows both the
// delegate's values and the control's fallbacks. Index 1 has a plain colour, index 4 a selected
// colour and index 0 a shape.
class Colours : public DotPageControlDelegate {
  public:
    std::optional<Color> colorForDotAtIndex(DotPageControl&, int index) override {
        if (index == 1) return Color::rgba(0, 1, 0, 1);
        return std::nullopt;
    }
    std::optional<Color> selectedColorForDotAtIndex(DotPageControl&, int index) override {
        if (index == 4) return Color::rgba(1, 0, 1, 1);
        return std::nullopt;
    }
    std::optional<DotShape> shapeForDotAtIndex(DotPageControl&, int index) override {
        if (index == 0) return DotShape::square();
        return std::nullopt;
    }
};

// Walks down the order of fallbacks. An unselected dot takes the delegate's colour, then the
// control's dot colour, then the selected colour at a quarter of its alpha; black stands in when
// no selected colour is set.
TEST_F(DotPageControlTest, DotColoursFallBackAsDocumented) {
    // 100 x 20 and 5 dots of 6: dot i is centred at (18 + 16 i, 10).
    auto centre = [](int i) { return ui::Point{18.0 + 16 * i, 10}; };
    auto control = make(5);
    control->setCurrentPage(2);
    expectColour(colourAt(*control, centre(2)), Color::blackColor(), "selected, no colour anywhere");
    expectColour(colourAt(*control, centre(0)), Color::rgba(0, 0, 0, 0.25), "unselected, no colour anywhere");

    control->setSelectedDotColor(Color::rgba(0, 0, 1, 1));
    expectColour(colourAt(*control, centre(2)), Color::rgba(0, 0, 1, 1), "selected colour");
    expectColour(colourAt(*control, centre(3)), Color::rgba(0, 0, 1, 0.25), "the selected colour, faded");
    control->setDotColor(Color::redColor());
    expectColour(colourAt(*control, centre(3)), Color::redColor(), "dot colour");

    auto delegate = std::make_shared<Colours>();
    control->setDelegate(delegate);
    // The red dot colour has to go, since it would be used before the faded selected colour that
    // the next checks look for.
    control->setDotColor(std::nullopt);
    expectColour(colourAt(*control, centre(1)), Color::rgba(0, 1, 0, 1), "delegate's colour");
    // The faded fallback takes the delegate's selected colour of that index.
    expectColour(colourAt(*control, centre(4)), Color::rgba(1, 0, 1, 0.25),
                 "delegate's selected colour, faded");
    control->setCurrentPage(4);
    expectColour(colourAt(*control, centre(4)), Color::rgba(1, 0, 1, 1), "delegate's selected colour");
    // The delegate's square for dot 0 fills its corner; the other dots stay round.
    expectColour(colourAt(*control, {15.25, 7.25}), Color::rgba(0, 0, 1, 0.25), "square corner");
    // The same corner of dot 1 is 2.75 from the centre on both axes, about 3.9 away and outside
    // the radius of 3.
    expectColour(colourAt(*control, {31.25, 7.25}), Color::clearColor(), "round corner");
}

TEST_F(DotPageControlTest, ShapesAndTheLargerSelectedDot) {
    // Dots of 10, spacing 10, 3 pages in 100 x 40: row 50 wide from x 25; centres 30, 50, 70 at y 20.
    auto control = make(3, {0, 0, 100, 40});
    control->setDotSize(10);
    control->setDotColor(Color::blackColor());
    control->setSelectedDotColor(Color::blackColor());
    control->setCurrentPage(1);
    const Color black = Color::blackColor();
    const Color none = Color::clearColor();

    struct Probe {
        ui::Point point;
        Color expected;
    };
    struct Case {
        const char* name;
        DotShape shape;
        std::vector<Probe> probes;
    };
    ui::BezierPath bar = ui::BezierPath::rect({-8, -1, 16, 2});
    // Probes look at dot 0, which covers x 25 to 35 and y 15 to 25 and is not the selected one.
    // The corner point is about 6.4 from the centre, beyond a circle's radius of 5 but inside a
    // square. The path covers x 22 to 38 and y 19 to 21: x 23 is painted although it lies outside
    // the dot, and y 17 is empty although a circle would fill it.
    const Case cases[] = {
        {"circle", DotShape::none(), {{{30, 20}, black}, {{25.5, 15.5}, none}}},
        {"circle constant", DotShape::circle(), {{{30, 20}, black}, {{25.5, 15.5}, none}}},
        {"square", DotShape::square(), {{{25.5, 15.5}, black}, {{34.5, 24.5}, black}}},
        // Apex up: the top corners are empty, the bottom ones full.
        {"triangle", DotShape::triangle(), {{{30, 20}, black}, {{25.5, 15.5}, none}, {{26, 24.5}, black}}},
        // A path is drawn at the dot's centre as it is, not scaled to the dot.
        {"path", bar, {{{23, 20}, black}, {{30, 17}, none}}},
    };
    for (const auto& c : cases) {
        control->setDotShape(c.shape);
        for (const auto& probe : c.probes)
            expectColour(colourAt(*control, probe.point), probe.expected, c.name);
    }

    // A larger selected dot keeps its centre; a selected shape of its own wins over the dot shape.
    control->setDotShape(DotShape::none());
    control->setSelectedDotSize(20);
    // Eight points above the centre is inside the new radius of 10 and outside the plain radius of
    // 5.
    expectColour(colourAt(*control, {50, 12}), black, "larger selected dot");
    expectColour(colourAt(*control, {30, 13}), none, "plain dot keeps its size");
    control->setSelectedDotShape(DotShape::square());
    // This corner is about 12.7 from the centre, so a circle of radius 10 would leave it empty.
    expectColour(colourAt(*control, {41, 11}), black, "selected square");
}

TEST_F(DotPageControlTest, ImagesWinOverShapeAndColour) {
    ui::ImageContext context({4, 4}, false, 2);
    context.context().setFillColor(Color::rgba(0, 0, 1, 1));
    context.context().fillRect({0, 0, 4, 4});
    auto blue = context.image();
    auto control = make(3, {0, 0, 100, 40});
    control->setDotSize(10);
    control->setSelectedDotImage(blue);
    control->setCurrentPage(0);
    // The image at its own size (4 x 4) at the centre of dot 0 (x 30): blue inside, nothing past it.
    expectColour(colourAt(*control, {29, 19}), Color::rgba(0, 0, 1, 1), "image");
    // At 3.5 from the centre a circle of radius 5 would be painted here, so a clear pixel shows
    // that the image replaces the shape instead of lying on top of it.
    expectColour(colourAt(*control, {26.5, 20}), Color::clearColor(), "outside the image");
    // The image was set for the selected dot alone; its neighbour keeps the default black, faded.
    expectColour(colourAt(*control, {50, 20}), Color::rgba(0, 0, 0, 0.25), "next dot");
}

TEST_F(DotPageControlTest, OnePageHidesOnlyWhenAsked) {
    auto control = make(1);
    // One dot of 6 centred in 100 x 20.
    expectColour(colourAt(*control, {50, 10}), Color::blackColor(), "one page");
    control->setHidesForSinglePage(true);
    // The page count is unchanged here, so the dot disappears through the setting alone.
    expectColour(colourAt(*control, {50, 10}), Color::clearColor(), "hidden");
    control->setNumberOfPages(0);
    expectColour(colourAt(*control, {50, 10}), Color::clearColor(), "no pages");
}

TEST_F(DotPageControlTest, TheDelegateAnswersNothingUnlessOverridden) {
    // The base class can be created as it is, so a delegate need override no more than the answers
    // it wants to give.
    DotPageControlDelegate plain;
    auto control = make(2);
    EXPECT_FALSE(plain.imageForDotAtIndex(*control, 0));
    EXPECT_FALSE(plain.shapeForDotAtIndex(*control, 0));
    EXPECT_FALSE(plain.colorForDotAtIndex(*control, 0));
    EXPECT_FALSE(plain.selectedImageForDotAtIndex(*control, 0));
    EXPECT_FALSE(plain.selectedShapeForDotAtIndex(*control, 0));
    EXPECT_FALSE(plain.selectedColorForDotAtIndex(*control, 0));
    // Held weakly.
    auto delegate = std::make_shared<Colours>();
    control->setDelegate(delegate);
    EXPECT_EQ(control->delegate(), delegate);
    delegate.reset();
    // Whoever sets a delegate has to keep it alive; once the last owner lets go, the control
    // reports none.
    EXPECT_FALSE(control->delegate());
}

}  // namespace
}  // namespace tarvo::testing
