/*
 * These tests draw into bitmap image contexts and read pixels back to check colour, clipping,
 * shadows, layers, paths and text. An image context supplies the graphics context to draw with,
 * and the finished image is taken from it afterwards. Colours are compared with a small tolerance,
 * and text is checked through the box around its visible pixels rather than glyph by glyph. Scales
 * of 1 and 2 separate sizes in points from sizes in pixels.
 */
#include <cairo.h>
#include <gtest/gtest.h>

#include <cmath>
#include <optional>

#include "DrawingTestSupport.h"
#include "tarvo/platform/ui/GraphicsContext.h"
#include "tarvo/platform/ui/ImageContext.h"
#include "tarvo/platform/ui/TextMeasurer.h"

namespace tarvo::ui {
namespace {

using testing::expectColor;
using testing::inkBounds;

// The test colours are opaque, so partial alpha in a result comes from the drawing state or from
// edge smoothing.
const Color kRed = Color::rgba(1, 0, 0, 1);
const Color kBlue = Color::rgba(0, 0, 1, 1);

TEST(GraphicsContext, DrawsInPointsAtTheContextScale) {
    ImageContext image({10, 10}, false, 2);
    // Creating an image context also makes its graphics context the current one.
    EXPECT_EQ(GraphicsContext::current(), &image.context());
    image.context().setFillColor(kRed);
    image.context().fillRect({0, 0, 5, 10});
    const auto result = image.image();
    EXPECT_EQ(result->pixelWidth(), 20);
    EXPECT_EQ(result->scale(), 2);
    // Five points at scale 2 cover pixel columns 0 to 9, so column 10 is the first clear one, and
    // row 19 is the last row.
    expectColor(result->pixel(9, 19), kRed);
    expectColor(result->pixel(10, 0), Color::clearColor());
}

TEST(GraphicsContext, SaveAndRestoreCarryColoursTransformAndClip) {
    ImageContext image({20, 20}, false, 1);
    GraphicsContext& g = image.context();
    g.setFillColor(kRed);
    g.save();
    g.setFillColor(kBlue);
    g.translate(10, 0);
    // The clip is given in the translated space, so on the image it covers (10, 0) to (15, 5).
    g.clip(Rect{0, 0, 5, 5});
    g.fillRect({0, 0, 10, 10});  // only (10, 0)-(15, 5) survives the clip
    // Clip bounds are reported in the current coordinates, so the translation by 10 doesn't show
    // here.
    EXPECT_EQ(g.clipBounds(), (Rect{0, 0, 5, 5}));
    g.restore();
    EXPECT_EQ(g.fillColor(), kRed);
    EXPECT_TRUE(g.transform().isIdentity());
    // This fill lies outside the earlier clip and sets no colour, so it appears in red at the left
    // edge just if clip, colour and translation were all restored.
    g.fillRect({0, 15, 5, 5});
    g.restore();  // unbalanced: ignored
    const auto result = image.image();
    expectColor(result->pixel(12, 2), kBlue);
    expectColor(result->pixel(12, 7), Color::clearColor());
    expectColor(result->pixel(2, 17), kRed);
}

TEST(GraphicsContext, ShadowsFallAtTheOffsetAndBlurSpreadsThem) {
    // Each call draws in a fresh context, so no shadow carries over between the two blurs.
    const auto draw = [](double blur) {
        ImageContext image({40, 40}, false, 1);
        GraphicsContext& g = image.context();
        g.setShadow({6, 6}, blur, Color::blackColor());
        g.setFillColor(kRed);
        g.fillRect({10, 10, 10, 10});
        return image.image();
    };
    const auto sharp = draw(0);
    expectColor(sharp->pixel(15, 15), kRed);                 // the shape on top
    expectColor(sharp->pixel(24, 24), Color::blackColor());  // the shadow beside it
    // The square covers 10 to 20 and its shadow 16 to 26 on both axes, so pixel 24 is shadow alone
    // and pixel 27 is just past its sharp edge.
    expectColor(sharp->pixel(27, 27), Color::clearColor());
    expectColor(sharp->pixel(5, 5), Color::clearColor());

    const auto soft = draw(6);
    expectColor(soft->pixel(15, 15), kRed);
    // This pixel is clear without blur, so alpha here comes from the spread. The wide range checks
    // that the shadow fades without fixing an exact falloff.
    const double edge = soft->pixel(27, 27).alpha;
    EXPECT_GT(edge, 0.02);
    EXPECT_LT(edge, 0.6);
    // Pixel 22 is past the square but deeper in the shadow, so it must be darker than the edge.
    EXPECT_GT(soft->pixel(22, 22).alpha, edge);

    // A clear shadow colour turns the shadow off.
    ImageContext none({10, 10}, false, 1);
    none.context().setShadow({2, 2}, 0, Color::clearColor());
    EXPECT_FALSE(none.context().shadow());
}

TEST(GraphicsContext, AlphaAndTransparencyLayers) {
    ImageContext image({30, 10}, false, 1);
    GraphicsContext& g = image.context();
    g.setFillColor(kBlue);
    // Plain alpha: overlapping fills add up.
    g.setAlpha(0.5);
    g.fillRect({0, 0, 6, 10});
    g.fillRect({3, 0, 6, 10});
    // Alpha goes back to 1 so that the value given when the layer ends is the one fade applied to
    // the second pair.
    g.setAlpha(1);
    // A layer: the overlap stays at the layer's alpha.
    g.beginTransparencyLayer();
    g.fillRect({15, 0, 6, 10});
    g.fillRect({18, 0, 6, 10});
    g.endTransparencyLayer(0.5);
    const auto result = image.image();
    EXPECT_NEAR(result->pixel(1, 5).alpha, 0.5, 0.01);
    // Columns 3 to 5 are painted twice: 0.5 + 0.5 * (1 - 0.5) = 0.75. In the layer, the two fills
    // merge at full alpha first and are faded once, so their overlap stays at 0.5.
    EXPECT_NEAR(result->pixel(4, 5).alpha, 0.75, 0.01);
    EXPECT_NEAR(result->pixel(19, 5).alpha, 0.5, 0.01);
}

TEST(GraphicsContext, TransparencyLayerGroupsCoverTheirBoxInWholePixelsWithinTheClip) {
    struct Case {
        const char* name;
        // The box is in pixels, not points. At scale 2 the image is 60 x 40 pixels, and a box from
        // x = 50 to 80 is cut to 50 to 60, leaving 10. The fractional box runs from 2.5 to 6.5,
        // which rounds out to 2 to 7, a width of 5.
        std::optional<Rect> box;
        int width, height;
    } cases[] = {
        {"no box: the whole clip", std::nullopt, 60, 40},
        {"rounded out to whole pixels", Rect{2.5, 3.2, 4, 4}, 5, 5},
        {"cut to the clip", Rect{50, -10, 30, 20}, 10, 10},
        {"not finite: the whole clip", Rect{0, 0, INFINITY, 10}, 60, 40},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ImageContext image({30, 20}, false, 2);
        GraphicsContext& g = image.context();
        g.beginTransparencyLayer(c.box);
        // The group surface has to be read while the layer is open. Cairo keeps ownership of the
        // returned surface, so it is not destroyed here.
        cairo_surface_t* group = cairo_get_group_target(g.cairo());
        EXPECT_EQ(cairo_image_surface_get_width(group), c.width);
        EXPECT_EQ(cairo_image_surface_get_height(group), c.height);
        g.endTransparencyLayer(0.5);
    }
}

TEST(GraphicsContext, FadedTextKeepsEveryGlyphAtTheFade) {
    // Faded text goes through a group of its own: every pixel of the text shows at the fade.
    AttributedString text("Wolf ", TextAttributes{Font::systemFont(15), kBlue, std::nullopt});
    text.append(AttributedString("jumps ƒ_y", TextAttributes{Font::boldSystemFont(18), kRed, std::nullopt}));
    const auto draw = [&](double alpha) {
        ImageContext image({140, 50}, false, 2);
        GraphicsContext& g = image.context();
        g.translate(10, 5);
        // Turning the text makes its box on the image differ from its layout box. A group sized
        // too tightly would cut glyph pixels, which the comparison below would count as wrong.
        g.rotate(0.2);
        g.setAlpha(alpha);
        g.drawTextCentred(text, {0, 0, 120, 30});
        return image.image();
    };
    const auto opaque = draw(1);
    const auto faded = draw(0.5);
    int shown = 0, wrong = 0;
    for (int y = 0; y < opaque->pixelHeight(); ++y) {
        for (int x = 0; x < opaque->pixelWidth(); ++x) {
            // Fading the text as one unit halves each pixel's alpha. Fading glyphs one by one
            // would leave overlaps too strong, as with the plain fills in the layer test.
            const double expected = opaque->pixel(x, y).alpha / 2;
            shown += expected > 0;
            // One step of an 8-bit channel is allowed for rounding.
            wrong += std::abs(faded->pixel(x, y).alpha - expected) > 1.0 / 255;
        }
    }
    // Two blank images would match perfectly, so this makes sure that text was drawn at all.
    EXPECT_GT(shown, 100);
    EXPECT_EQ(wrong, 0);
}

TEST(GraphicsContext, PathsFillAndStrokeWithTheirOwnStyle) {
    ImageContext image({40, 20}, false, 1);
    GraphicsContext& g = image.context();
    BezierPath dot = BezierPath::oval({0, 0, 20, 20});
    g.setFillColor(kRed);
    dot.fill();  // through the current context
    BezierPath ring = BezierPath::oval({22, 2, 16, 16});
    // The stroke width belongs to the path, not to the graphics context. At 2 it reaches 1 to each
    // side of the outline, so the top of the ring covers y = 1 to 3.
    ring.lineWidth = 2;
    g.setStrokeColor(kBlue);
    ring.stroke(g);
    const auto result = image.image();
    expectColor(result->pixel(10, 10), kRed);
    expectColor(result->pixel(1, 1), Color::clearColor());
    expectColor(result->pixel(30, 2), kBlue);                 // on the outline
    expectColor(result->pixel(30, 10), Color::clearColor());  // inside the ring
}

TEST(GraphicsContext, TextFillsWhatWasMeasuredAtAnyScale) {
    const Font font = Font::systemFont(14);
    const std::string text = "Número de tarjeta";
    // Measuring takes no scale, so the one result must hold for both drawings below.
    const Size measured = TextMeasurer::current().size(text, font);
    const auto ink = [&](double scale) {
        ImageContext image({200, 40}, false, scale);
        image.context().drawText(text, {10, 10}, font, Color::blackColor());
        return inkBounds(*image.image());
    };
    const Rect one = ink(1);
    const Rect two = ink(2);
    // The glyphs sit inside the measured box and cover most of its width.
    EXPECT_GE(one.minX(), 9);
    // The extra pixel allows for smoothed edges that spill over the measured box. Pixels with
    // alpha of 0.2 or less are not counted as ink.
    EXPECT_LE(one.maxX(), 10 + measured.width + 1);
    EXPECT_GT(one.size.width, measured.width - 4);
    EXPECT_GE(one.minY(), 10);
    EXPECT_LE(one.maxY(), 10 + measured.height + 1);
    // At scale 2 the same layout, twice as many pixels.
    EXPECT_NEAR(two.size.width, 2 * one.size.width, 3);
    EXPECT_NEAR(two.minX(), 2 * one.minX(), 2);
}

TEST(GraphicsContext, TextWrapsAndTruncatesInsideItsRect) {
    const Font font = Font::systemFont(12);
    const std::string text = "Recordar tarjeta para la próxima compra en esta tienda";
    const double lineHeight = TextMeasurer::current().size("X", font).height;
    // The line break mode travels with the text, while the line limit is an argument of the draw
    // call, where 0 means no limit.
    const auto drawn = [&](LineBreakMode mode, int lines) {
        ImageContext image({100, 100}, false, 1);
        AttributedString s(text, {font, Color::blackColor(), ParagraphStyle{TextAlignment::left, mode, 0}});
        image.context().drawText(s, {0, 0, 100, 100}, lines);
        return inkBounds(*image.image());
    };
    const Rect all = drawn(LineBreakMode::byWordWrapping, 0);
    EXPECT_LE(all.maxX(), 100);
    // Ink below two and a half line heights means that the text reached at least a third line.
    EXPECT_GT(all.maxY(), 2.5 * lineHeight);
    // The same text needs more lines than this, so the limit is what stops it at two.
    EXPECT_LT(drawn(LineBreakMode::byWordWrapping, 2).maxY(), 2 * lineHeight + 1);
    const Rect one = drawn(LineBreakMode::byTruncatingTail, 1);
    EXPECT_LT(one.maxY(), lineHeight + 1);
    EXPECT_GT(one.size.width, 80);  // the line runs to the ellipsis near the edge
}

TEST(GraphicsContext, CentredTextSitsInTheMiddleOfItsRect) {
    const AttributedString text("Total", {Font::systemFont(14), Color::blackColor(), std::nullopt});
    const double height = TextMeasurer::current().size(text).height;
    // Two image contexts are open at once, so each drawing goes through its own context instead of
    // the current one.
    ImageContext top({100, 60}, false, 1), centred({100, 60}, false, 1);
    top.context().drawText(text, {0, 0, 100, 60});
    centred.context().drawTextCentred(text, {0, 0, 100, 60});
    const Rect a = inkBounds(*top.image()), b = inkBounds(*centred.image());
    // Plain text starts at the top, and centring moves it down by half of the spare height. One
    // pixel is allowed because the ink box has whole-pixel edges.
    EXPECT_NEAR(b.minY() - a.minY(), (60 - height) / 2, 1);
    // Centring is vertical here: the horizontal position still follows the text's own alignment.
    EXPECT_EQ(b.minX(), a.minX());
}

}  // namespace
}  // namespace tarvo::ui
