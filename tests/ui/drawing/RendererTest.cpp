/*
 * Tests how a view tree becomes pixels: placement, visibility, opacity, transforms, stacking
 * order, clipping, borders, shadows, custom drawing and scale. Most tests add coloured boxes to a
 * 40 x 40 root and read pixels through the fixture, which renders once on the first read and keeps
 * the image. A test that changes the tree after reading must therefore reset that image first. Two
 * tests call the renderer directly to examine the offscreen groups used for translucent views, one
 * by their size and one by what they might cut off.
 */
#include <gtest/gtest.h>

#include <cairo.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <numbers>

#include "DrawingTestSupport.h"
#include "tarvo/platform/ui/Renderer.h"
#include "tarvo/platform/ui/View.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/ui/RenderToPng.h"
#include "tests/support/ui/UiTestScope.h"

namespace tarvo::ui {
namespace {

using testing::expectColor;

const Color kWhite = Color::whiteColor();
const Color kRed = Color::rgba(1, 0, 0, 1);
const Color kBlue = Color::rgba(0, 0, 1, 1);
const Color kGreen = Color::rgba(0, 1, 0, 1);

class RendererTest : public ::testing::Test {
  protected:
    // The frame is in the coordinates of the parent, or of the root when none is given. The parent
    // keeps the view alive, so callers may ignore the result.
    std::shared_ptr<View> box(const Rect& frame, Color color, const std::shared_ptr<View>& parent = nullptr) {
        auto view = View::create(frame);
        view->setBackgroundColor(color);
        (parent ? parent : root)->addSubview(view);
        return view;
    }
    // Renders the root at scale 1 over white and reads the pixel at a point.
    Color at(double x, double y) {
        // The cached image ignores later changes to the tree until image.reset(). Coordinates are
        // cut to whole pixels, so (5.5, 34.5) reads pixel (5, 34).
        if (!image) image = tarvo::testing::renderView(*root, 1);
        return image->pixel(static_cast<int>(x), static_cast<int>(y));
    }

    // Members are built in order of declaration, so the UI scope exists before the root view and
    // is torn down after it.
    tarvo::testing::UiTestScope scope;
    std::shared_ptr<View> root = View::create({0, 0, 40, 40});
    std::shared_ptr<Image> image;
};

TEST_F(RendererTest, PlacesSubviewsByFrameAndBoundsOrigin) {
    auto child = box({10, 10, 20, 20}, kRed);
    // The blue box at (5, 5) in the child lands at (10, 10) in the root and covers up to 15, so
    // (11, 11) is blue and (16, 16) is still red.
    child->setBounds({5, 5, 20, 20});  // scrolled: content at (5, 5) shows at the child's top left
    box({5, 5, 5, 5}, kBlue, child);
    expectColor(at(11, 11), kBlue);
    expectColor(at(16, 16), kRed);
    expectColor(at(5, 5), kWhite);
    expectColor(at(35, 35), kWhite);
}

TEST_F(RendererTest, SkipsHiddenViewsAndCompositesAlphaPerSubtree) {
    box({0, 0, 10, 10}, kRed)->setHidden(true);
    // Half-transparent red whose opaque blue child covers it: the pair shows as half blue, not purple.
    auto faded = box({20, 0, 20, 20}, kRed);
    faded->setAlpha(0.5);
    box({0, 0, 20, 10}, kBlue, faded);
    expectColor(at(5, 5), kWhite);
    // Half blue over white is (0.5, 0.5, 1). Fading each view on its own would let red through and
    // give (0.5, 0.25, 0.75).
    expectColor(at(25, 5), Color::rgba(0.5, 0.5, 1, 1));
    expectColor(at(25, 15), Color::rgba(1, 0.5, 0.5, 1));
}

TEST_F(RendererTest, TransformsTurnAboutTheAnchorPoint) {
    // 20 x 10 centred on (20, 15); a quarter turn makes it 10 x 20 about the same centre.
    auto turned = box({10, 10, 20, 10}, kRed);
    turned->setTransform(AffineTransform::makeRotation(std::numbers::pi / 2));
    // The turned box covers x 15 to 25 and y 5 to 25. The first point was outside the unturned box
    // and the second inside it, so both would fail without the turn.
    expectColor(at(20, 6), kRed);
    expectColor(at(12, 15), kWhite);

    // About the top left corner instead: the same turn swings it to the left of that corner.
    image.reset();
    turned->setTransform(AffineTransform::identity());
    turned->layer().setAnchorPoint({0, 0});
    // The centre places the anchor point, now the top left corner, at (20, 10). The turn maps the
    // box to x 10 to 20 and y 10 to 30.
    turned->setCenter({20, 10});
    turned->setTransform(AffineTransform::makeRotation(std::numbers::pi / 2));
    expectColor(at(15, 15), kRed);
    expectColor(at(25, 12), kWhite);
}

TEST_F(RendererTest, DrawsByZPositionThenOrder) {
    auto first = box({0, 0, 20, 20}, kRed);
    box({10, 10, 20, 20}, kBlue);
    // The red box was added first and would lie underneath; the higher z position lifts it over
    // the blue one where they overlap, from 10 to 20.
    first->layer().setZPosition(1);
    expectColor(at(15, 15), kRed);
    expectColor(at(25, 25), kBlue);
}

TEST_F(RendererTest, ClipsToRoundedBoundsOnlyWhenMasking) {
    auto card = box({5, 5, 30, 30}, kBlue);
    card->layer().setCornerRadius(10);
    // In root coordinates the child covers (0, 0) to (40, 15), so (6, 1) lies on it but above the
    // card, which starts at y = 5.
    box({-5, -5, 40, 20}, kRed, card);  // spills over the top edge
    expectColor(at(6, 1), kRed);        // not masked: drawn outside the card

    image.reset();
    card->setClipsToBounds(true);
    expectColor(at(6, 1), kWhite);
    // The corner's arc is centred on (15, 15) with radius 10. The middle of this pixel is about 12
    // away, so it falls outside the curve although it is within the card's frame.
    expectColor(at(6, 6), kWhite);  // the rounded corner cuts the child too
    expectColor(at(20, 10), kRed);
    expectColor(at(20, 30), kBlue);
    expectColor(at(5.5, 34.5), kWhite);  // and the card's own background
}

TEST_F(RendererTest, BordersLieInsideTheBoundsOverTheSubviews) {
    auto framed = box({10, 10, 20, 20}, kGreen);
    framed->layer().setBorderWidth(3);
    framed->layer().setBorderColor(kBlue);
    // The child fills the whole frame, so blue at (11, 20) shows that the border is painted after
    // the subviews, and white at (9, 20) that it does not grow outwards.
    box({0, 0, 20, 20}, kRed, framed);
    expectColor(at(11, 20), kBlue);
    expectColor(at(20, 20), kRed);
    expectColor(at(9, 20), kWhite);
}

TEST_F(RendererTest, ShadowsFollowTheOutlineOrTheContent) {
    auto card = box({10, 5, 20, 20}, kWhite);
    card->layer().setShadowOpacity(1);
    // Without blur the shadow has a hard edge and can be tested exactly: the card ends at y = 25
    // and its shadow, moved by 4, at y = 29.
    card->layer().setShadowRadius(0);
    card->layer().setShadowOffset({0, 4});
    expectColor(at(20, 27), Color::blackColor());
    expectColor(at(20, 31), kWhite);
    expectColor(at(20, 20), kWhite);

    // No background: the red child casts it.
    image.reset();
    card->setBackgroundColor(std::nullopt);
    // The child covers y 5 to 15 in the root, so its shadow reaches y = 19 and shows at (15, 17).
    // Nothing is left to cast one at (25, 27).
    box({0, 0, 10, 10}, kRed, card);
    expectColor(at(15, 17), Color::blackColor());
    expectColor(at(25, 27), kWhite);

    // A shadow path overrides both: the child casts nothing, the path's square does.
    image.reset();
    // The path is in the card's coordinates: its square sits at (20, 15) to (30, 25) in the root,
    // and the offset moves the shadow to y 19 to 29.
    card->layer().setShadowPath(std::make_shared<BezierPath>(BezierPath::rect({10, 10, 10, 10})));
    expectColor(at(15, 17), kWhite);
    expectColor(at(25, 25), Color::blackColor());
    expectColor(at(15, 10), kRed);
}

// Draws a diamond touching the middle of each side of the rectangle it is given, and records that
// rectangle and the current context for the test to examine afterwards.
class Diamond : public View {
  public:
    using View::View;
    Rect drawnRect;
    GraphicsContext* current = nullptr;
    void draw(GraphicsContext& context, const Rect& rect) override {
        drawnRect = rect;
        current = GraphicsContext::current();
        BezierPath path;
        path.move({rect.midX(), rect.minY()});
        path.addLine({rect.maxX(), rect.midY()});
        path.addLine({rect.midX(), rect.maxY()});
        path.addLine({rect.minX(), rect.midY()});
        path.close();
        context.setFillColor(Color::rgba(0, 0, 1, 1));
        path.fill();
    }
};

TEST_F(RendererTest, CallsCustomDrawingInBoundsSpaceWithTheContextCurrent) {
    auto diamond = make<Diamond>(Rect{10, 10, 20, 20});
    // The bounds origin is far from the frame's, so the diamond can show up at (20, 20) only if
    // drawing happens in bounds coordinates. The corner at (11, 11) lies outside the diamond.
    diamond->setBounds({100, 100, 20, 20});
    root->addSubview(diamond);
    expectColor(at(20, 20), kBlue);
    expectColor(at(11, 11), kWhite);
    EXPECT_EQ(diamond->drawnRect, (Rect{100, 100, 20, 20}));
    EXPECT_NE(diamond->current, nullptr);
    // The context is current just while drawing; once the render is over none may be left behind.
    EXPECT_EQ(GraphicsContext::current(), nullptr);
}

// Records the size of the surface its drawing goes into: for a translucent view, its offscreen group.
class GroupProbe : public View {
  public:
    using View::View;
    int groupWidth = 0;
    int groupHeight = 0;
    void draw(GraphicsContext& context, const Rect& /*rect*/) override {
        // cairo returns the surface of the innermost open group, or the context's own target when
        // no group is open. The size calls below need it to be an image surface.
        cairo_surface_t* target = cairo_get_group_target(context.cairo());
        groupWidth = cairo_image_surface_get_width(target);
        groupHeight = cairo_image_surface_get_height(target);
    }
};

TEST_F(RendererTest, TranslucentViewsGroupOnlyWhatTheirSubtreeCanTouch) {
    // On a phone screen at scale 2 a group as large as the clip would be 750 x 1334 pixels each time.
    struct Case {
        const char* name;
        bool spillingChild;
        bool masks;
        // At scale 2 the bounds of 20 x 10 points give 40 x 20 pixels. The child ends at x = 15 +
        // 15 = 30 points, which widens the group to 60 pixels unless masking cuts it off.
        int width, height;  // of the group, in pixels
    } cases[] = {
        {"alone: its bounds", false, false, 40, 20},
        {"a child past the right edge: both", true, false, 60, 20},
        {"the same child masked away: the bounds again", true, true, 40, 20},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto screen = View::create({0, 0, 375, 667});
        auto probe = make<GroupProbe>(Rect{100, 200, 20, 10});
        probe->setBackgroundColor(kRed);
        probe->setAlpha(0.5);
        probe->setClipsToBounds(c.masks);
        if (c.spillingChild) {
            auto child = View::create({15, 0, 15, 10});
            child->setBackgroundColor(kBlue);
            probe->addSubview(child);
        }
        screen->addSubview(probe);
        // The picture is thrown away; rendering is needed because it calls draw(), which fills in
        // the probe's sizes.
        Renderer::render(*screen, 2);
        EXPECT_EQ(probe->groupWidth, c.width);
        EXPECT_EQ(probe->groupHeight, c.height);
    }
}

TEST_F(RendererTest, TranslucentViewsShowAllThatTheirSubtreeDraws) {
    // Drawn at half opacity over nothing, every pixel the subtree puts down at full opacity shows at
    // half its alpha: nothing it draws (outside its bounds, through a shadow or a transform) is cut off.
    struct Case {
        const char* name;
        // Changes a red 16 x 12 view at (10, 10) before it joins the root. It should leave the
        // view's own alpha alone, because the loop renders it at full and then at half opacity.
        std::function<void(View& faded)> build;
    } cases[] = {
        {"a subview past its edges",
         [](View& faded) {
             auto child = View::create({-6, 12, 30, 9});
             child->setBackgroundColor(kBlue);
             faded.addSubview(child);
         }},
        {"its own blurred shadow",
         [](View& faded) {
             faded.layer().setShadowOpacity(0.8);
             faded.layer().setShadowRadius(3);
             faded.layer().setShadowOffset({2.5, 4.25});
         }},
        {"a turned and scaled grandchild with a shadow, past the edges",
         [](View& faded) {
             auto child = View::create({8, 8, 4, 4});
             auto grandchild = View::create({-3, -3, 9, 5});
             grandchild->setBackgroundColor(kGreen);
             grandchild->layer().setShadowOpacity(1);
             grandchild->layer().setShadowRadius(1.5);
             grandchild->setTransform(
                 AffineTransform::makeRotation(0.6).concatenating(AffineTransform::makeScale(1.7, 1.3)));
             child->addSubview(grandchild);
             faded.addSubview(child);
         }},
        {"turned itself, with a border wider than its height",
         [](View& faded) {
             faded.setFrame({10, 14, 14, 1.5});
             faded.layer().setBorderWidth(2);
             faded.layer().setBorderColor(kBlue);
             faded.setTransform(AffineTransform::makeRotation(0.3));
         }},
        {"a faded child past the edges inside it",
         [](View& faded) {
             auto child = View::create({12, -5, 12, 12});
             child->setBackgroundColor(kBlue);
             child->layer().setCornerRadius(4);
             child->setAlpha(0.6);
             faded.addSubview(child);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto faded = View::create({10, 10, 16, 12});
        faded->setBackgroundColor(kRed);
        c.build(*faded);
        root->addSubview(faded);
        // The full-opacity render serves as the expected picture. The root has no background and
        // this call adds none, so the alpha of a pixel comes from the view under test alone.
        const auto opaque = Renderer::render(*root, 2);
        faded->setAlpha(0.5);
        const auto half = Renderer::render(*root, 2);
        // The root is shared by all cases, so each view has to leave before the next one is added.
        faded->removeFromSuperview();
        int shown = 0, wrong = 0;
        for (int y = 0; y < opaque->pixelHeight(); ++y) {
            for (int x = 0; x < opaque->pixelWidth(); ++x) {
                const double expected = opaque->pixel(x, y).alpha / 2;
                shown += expected > 0;
                // Channels hold 8 bits, so half of 255 is stored as 127 or 128 and never as 127.5.
                // The tolerance of one step absorbs that rounding.
                wrong += std::abs(half->pixel(x, y).alpha - expected) > 1.0 / 255;
            }
        }
        // Guards against an empty pass: if nothing were drawn, no pixel could be wrong.
        EXPECT_GT(shown, 0);
        EXPECT_EQ(wrong, 0);
    }
}

TEST_F(RendererTest, RendersTheRootAtAScaleAndWritesPng) {
    box({0, 0, 20, 40}, kRed);
    const auto sharp = Renderer::render(*root, 3);
    EXPECT_EQ(sharp->pixelWidth(), 120);
    EXPECT_EQ(sharp->scale(), 3);
    // The red box ends at 20 points, or 60 pixels at scale 3, so column 59 is its last and column
    // 60 the first clear one.
    expectColor(sharp->pixel(59, 60), kRed);
    expectColor(sharp->pixel(60, 60), Color::clearColor());  // no background asked for

    tarvo::testing::TemporaryHome home;
    const std::string path = (std::filesystem::path(home.path()) / "screen.png").string();
    ASSERT_TRUE(tarvo::testing::renderToPNG(*root, path, 2));
    const auto read = Image::fromFile(path, 2);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->size(), (Size{40, 40}));
    // Pixel 70 at scale 2 is point 35, beyond the red box. The PNG helper paints white there,
    // where the plain renderer leaves the background clear.
    expectColor(read->pixel(70, 10), kWhite);

    root->setHidden(true);
    expectColor(Renderer::render(*root, 1)->pixel(5, 5), Color::clearColor());
}

}  // namespace
}  // namespace tarvo::ui
