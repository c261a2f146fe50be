/*
 * Renders the pager variants and the dot page control at a fixed moment and compares each picture
 * with a stored reference image. The pager tests share one path: fill the pages, present in a
 * window, drag or tap, bring the layout up to date, then render and match. Style settings go in
 * before presenting, so the views are first shown with them. Where a position can be worked out by
 * hand, it is checked as a number too, which tells a wrong position from a mere drawing
 * difference.
 */
#include <gtest/gtest.h>

#include "tarvo/pager/BarTabPagerViewController.h"
#include "tarvo/pager/DotPageControl.h"
#include "tarvo/pager/ExampleBaseButtonBarTabPagerViewController.h"
#include "tarvo/pager/NavTitleTabPagerViewController.h"
#include "tarvo/pager/SegmentedTabPagerViewController.h"
#include "tarvo/platform/ui/ImageContext.h"
#include "tarvo/platform/ui/NavigationController.h"
#include "tarvo/platform/ui/Window.h"
#include "tests/pager/PagerTestSupport.h"
#include "tests/support/ui/Interaction.h"
#include "tests/support/ui/RenderToPng.h"
#include "tests/support/ui/UiTestScope.h"

namespace tarvo::testing {
namespace {

// Relies on the compiler joining adjacent string literals, so the argument must itself be a
// literal; a variable would not compile.
#define REFERENCE(name) TARVO_PAGER_REFERENCE_DIR "/" name

// Makes new pages on each call, so no two tests share a child. The titles also appear in the
// captions that ColourPage draws.
TabPagerViewController::ViewControllers colourPages() {
    return {ui::make<ColourPage>("Tarjetas", rgb(0xD6EAF8)), ui::make<ColourPage>("Otra", rgb(0xD5F5E3)),
            ui::make<ColourPage>("Más", rgb(0xFDEBD0))};
}

// The pages dragged 40% of the way from the first to the second.
void dragToFortyPercent(TabPagerViewController& pager, ui::Window& window) {
    // The drag is begun and moved but not ended here, so the pages stay between two positions
    // while the caller takes its picture.
    auto& container = *pager.containerView();
    container.beginDrag();
    // Taken from the container's width so that the fraction holds in each window: 300 points give
    // an offset of 120, and 320 give 128.
    container.dragTo({0.4 * container.bounds().size.width, 0});
    // Callers read frames and render straight afterwards, so pending layout has to be done first.
    window.layoutIfNeeded();
}

// Answers the pager's request for children from a plain field that the test fills. The using
// declaration matters: the override below would otherwise hide the base's other viewControllers
// overloads by name. The three pagers that follow are built the same way.
class BarPager : public BarTabPagerViewController {
  public:
    using BarTabPagerViewController::viewControllers;
    ViewControllers viewControllers(TabPagerViewController&) override { return pages; }
    ViewControllers pages;
};

class ExamplePager : public ExampleBaseButtonBarTabPagerViewController {
  public:
    using ExampleBaseButtonBarTabPagerViewController::viewControllers;
    ViewControllers viewControllers(TabPagerViewController&) override { return pages; }
    ViewControllers pages;
};

class TitlePager : public NavTitleTabPagerViewController {
  public:
    using NavTitleTabPagerViewController::viewControllers;
    ViewControllers viewControllers(TabPagerViewController&) override { return pages; }
    ViewControllers pages;
};

class SegmentsPager : public SegmentedTabPagerViewController {
  public:
    using SegmentedTabPagerViewController::viewControllers;
    ViewControllers viewControllers(TabPagerViewController&) override { return pages; }
    ViewControllers pages;
};

// A 6-point band over the pages: a dark band with the light bar 40% of the way into the second slot.
TEST(PagerVariantsRenderTest, BarPagerMidSwipe) {
    UiTestScope scope;
    auto pager = ui::make<BarPager>();
    pager->pages = colourPages();
    pager->settings().style.barHeight = 6;
    pager->settings().style.barBackgroundColor = rgb(0x1B2631);
    pager->settings().style.selectedBarBackgroundColor = rgb(0xF5B041);
    auto window = presentInWindow(pager, ui::Size{300, 200});
    dragToFortyPercent(*pager, *window);
    // Three pages share 300 points, so a slot is 100 wide; 40% of the way to the second slot puts
    // the bar at 0.4 * 100 = 40. The height is the 6 set in the style.
    EXPECT_EQ(pager->barView()->selectedBar()->frame(), (ui::Rect{40, 0, 100, 6}));
    const auto image = renderView(*pager->view(), 2);
    // Stops the test when there is no image, because the next line dereferences it.
    ASSERT_TRUE(image);
    EXPECT_TRUE(matchesReferenceImage(*image, REFERENCE("bar-pager-mid-swipe.png"), 12, 200));
}

// The generic pager's own strip: orange with inset tabs and the black bar between the first two.
TEST(PagerVariantsRenderTest, GenericButtonBarPagerMidSwipe) {
    UiTestScope scope;
    auto pager = ui::make<ExamplePager>();
    pager->pages = colourPages();
    pager->settings().style.buttonBarItemFont = ui::Font::boldSystemFont(15);
    pager->settings().style.selectedBarHeight = 3;
    auto window = presentInWindow(pager, ui::Size{320, 200});
    dragToFortyPercent(*pager, *window);
    const auto image = renderView(*pager->view(), 2);
    ASSERT_TRUE(image);
    EXPECT_TRUE(matchesReferenceImage(*image, REFERENCE("generic-pager-mid-swipe.png"), 12, 300));
}

// The titles in a dark navigation bar, the first fading out to the left and the second coming in, the
// dots under the centre.
TEST(PagerVariantsRenderTest, NavigationTitlePagerMidSwipe) {
    UiTestScope scope;
    auto pager = ui::make<TitlePager>();
    pager->pages = colourPages();
    auto nav = ui::NavigationController::create(pager);
    auto window = presentInWindow(nav, ui::Size{320, 200});
    nav->navigationBar().setBackgroundColor(rgb(0x07478E));
    dragToFortyPercent(*pager, *window);
    // Renders the navigation controller's view, not the pager's, because the titles and dots sit
    // in the navigation bar.
    const auto image = renderView(*nav->view(), 2);
    ASSERT_TRUE(image);
    EXPECT_TRUE(matchesReferenceImage(*image, REFERENCE("nav-title-pager-mid-swipe.png"), 12, 300));
}

// Gives a colour to index 4 alone, the last dot in a row of five. For the other indices the empty
// optional says that the delegate has no colour to offer.
class Shapes : public DotPageControlDelegate {
  public:
    std::optional<ui::Color> colorForDotAtIndex(DotPageControl&, int index) override {
        if (index == 4) return rgb(0x27AE60);
        return std::nullopt;
    }
};

// Rows of dots: circle, square, triangle, a path of its own, and a green last dot from a delegate, each
// with a larger selected dot and shadows; a column of image dots; a plain row of seven.
TEST(PagerVariantsRenderTest, DotPageControls) {
    UiTestScope scope;
    auto board = ui::View::create({0, 0, 240, 260});
    board->setBackgroundColor(ui::Color::whiteColor());
    // The corners lie 6 points from the origin on each axis, so the path is centred on (0, 0) and
    // spans 12 by 12.
    ui::BezierPath diamond;
    diamond.move({0, -6});
    diamond.addLine({6, 0});
    diamond.addLine({0, 6});
    diamond.addLine({-6, 0});
    diamond.close();
    // Two bars, 6 by 2 and 2 by 6, both centred on (4, 4) of the 8 by 8 canvas, make a plus sign.
    ui::ImageContext star({8, 8}, false, 2);
    star.context().setFillColor(rgb(0xC0392B));
    star.context().fillRect({1, 3, 6, 2});
    star.context().fillRect({3, 1, 2, 6});
    // The order sets the rows: the loop below uses the position here as the row number, and its
    // special cases for row 4 belong to the last entry.
    const std::vector<DotShape> shapes = {DotShape::circle(), DotShape::square(), DotShape::triangle(),
                                          diamond, DotShape::none()};
    // This local pointer keeps the delegate alive until the picture is taken, whatever hold the
    // control has on it.
    auto delegate = std::make_shared<Shapes>();
    std::vector<std::shared_ptr<DotPageControl>> controls;
    for (std::size_t row = 0; row < shapes.size(); ++row) {
        // Rows are 40 points high and start at 0, 40, 80, 120 and 160, so they end at 200, clear
        // of the plain row at 210.
        auto control = ui::make<DotPageControl>(ui::Rect{0, 40.0 * static_cast<double>(row), 180, 40});
        control->setNumberOfPages(5);
        // Rows 0 to 3 select the dot with their own number. Row 4 selects dot 1 instead, which
        // leaves the delegate's dot 4 unselected.
        control->setCurrentPage(row == 4 ? 1 : static_cast<int>(row));
        control->setDotSize(8);
        control->setDotSpacing(12);
        control->setDotShape(shapes[row]);
        control->setDotColor(rgb(0x85929E));
        control->setSelectedDotColor(rgb(0x07478E));
        control->setSelectedDotSize(14);
        control->setDotShadowColor(ui::Color::rgba(0, 0, 0, 0.35));
        control->setDotShadowBlur(2);
        control->setSelectedDotShadowColor(ui::Color::rgba(0, 0, 0, 0.5));
        control->setSelectedDotShadowBlur(3);
        control->setSelectedDotShadowOffset({1, 2});
        if (row == 4) control->setDelegate(delegate);
        board->addSubview(control);
        controls.push_back(control);
    }
    auto column = ui::make<DotPageControl>(ui::Rect{190, 10, 40, 180});
    column->setVertical(true);
    column->setNumberOfPages(4);
    column->setCurrentPage(2);
    column->setDotImage(star.image());
    column->setSelectedDotColor(rgb(0x07478E));
    column->setSelectedDotSize(12);
    board->addSubview(column);
    // Only the page count and the selection are set, so this row shows the control's default size,
    // spacing, shape and colours.
    auto single = ui::make<DotPageControl>(ui::Rect{0, 210, 240, 40});
    single->setNumberOfPages(7);
    single->setCurrentPage(3);
    board->addSubview(single);

    const auto image = renderView(*board, 2);
    ASSERT_TRUE(image);
    EXPECT_TRUE(matchesReferenceImage(*image, REFERENCE("dot-page-controls.png"), 12, 300));
}

// The segmented control in the bar with the second segment selected after a tap, the pages on it.
TEST(PagerVariantsRenderTest, SegmentedPager) {
    UiTestScope scope;
    auto pager = ui::make<SegmentsPager>();
    pager->pages = colourPages();
    pager->settings().style.segmentedControlColor = rgb(0x07478E);
    auto nav = ui::NavigationController::create(pager);
    auto window = presentInWindow(nav, ui::Size{320, 200});
    nav->navigationBar().setBackgroundColor(rgb(0xF2F3F4));
    auto control = pager->segmentedControl();
    // Aims at the middle of the second segment. The point is in the control's own coordinates and
    // has to be converted, since the tap is given to the window.
    const ui::Rect rect = control->segmentRect(1);
    ASSERT_TRUE(tap(*window, control->convert(ui::Point{rect.midX(), rect.midY()}, nullptr)));
    // The tap starts an animated move; a second of test time lets it finish, so the picture shows
    // the pages at rest.
    scope.advance(1);
    window->layoutIfNeeded();
    EXPECT_EQ(pager->currentIndex(), 1);
    const auto image = renderView(*nav->view(), 2);
    ASSERT_TRUE(image);
    EXPECT_TRUE(matchesReferenceImage(*image, REFERENCE("segmented-pager.png"), 12, 300));
}

}  // namespace
}  // namespace tarvo::testing
