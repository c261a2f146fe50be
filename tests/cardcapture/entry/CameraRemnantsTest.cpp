/*
 * Checks the card-scanning code against values worked out by hand: guide geometry, scan records
 * and defaults, the shutter view, drawn button images and the GPU image filter. The shutter and
 * image tests open a UiTestScope first, and the shutter test also steps time through it and counts
 * recorded animations. For the filter, gradientImage draws an input, cpuMapping computes in plain
 * arithmetic what one output pixel should hold, and compareWithCpu holds the real output against
 * that pixel by pixel. The matrix handed to compareWithCpu has to be the one the filter ran with,
 * or the two mappings describe different pictures.
 */
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <numbers>

#include "tarvo/cardcapture/CardCaptureDevice.h"
#include "tarvo/cardcapture/CardCaptureGPUTransformFilter.h"
#include "tarvo/cardcapture/CardCaptureReadCardInfo.h"
#include "tarvo/cardcapture/CardCaptureResource.h"
#include "tarvo/cardcapture/CardCaptureShutterView.h"
#include "tarvo/cardcapture/CardCaptureView.h"
#include "tarvo/cardcapture/DmzGeometry.h"
#include "tarvo/platform/ui/Animation.h"
#include "tarvo/platform/ui/ImageContext.h"
#include "tarvo/platform/ui/Layer.h"
#include "tests/support/ui/UiTestScope.h"

namespace tarvo {
namespace {

TEST(DmzGeometryTest, PointsRectanglesAndScaling) {
    EXPECT_EQ(dmz_create_point(1.5f, -2), (dmz_point{1.5f, -2}));
    EXPECT_EQ(dmz_create_rect(1, 2, 3, 4), (dmz_rect{1, 2, 3, 4}));
    struct Case {
        dmz_point point;
        dmz_rect source, target;
        dmz_point expected;
    };
    const Case cases[] = {
        {{5, 5}, {0, 0, 10, 10}, {0, 0, 20, 40}, {10, 20}},
        {{10, 0}, {10, 0, 10, 10}, {100, 100, 5, 5}, {100, 100}},
        {{0, 0}, {-10, -10, 20, 20}, {0, 0, 2, 2}, {1, 1}},
    };
    // A point keeps its relative place: subtract the source origin, multiply by target size over
    // source size, add the target origin. In the third case (0 - -10) / 20 * 2 + 0 = 1, which
    // shows that a negative source origin is subtracted and not ignored.
    for (const auto& c : cases) EXPECT_EQ(dmz_scale_point(c.point, c.source, c.target), c.expected);

    dmz_point corners[4];
    // The corners come out row by row, top left, top right, bottom left, bottom right, and not in
    // order around the outline. Code that draws the outline by walking the array would cross
    // itself.
    dmz_rect_get_points({1, 2, 10, 20}, corners);
    EXPECT_EQ(corners[0], (dmz_point{1, 2}));
    EXPECT_EQ(corners[1], (dmz_point{11, 2}));
    EXPECT_EQ(corners[2], (dmz_point{1, 22}));
    EXPECT_EQ(corners[3], (dmz_point{11, 22}));
}

TEST(DmzGeometryTest, GuideFrameInsetsAndOppositeOrientations) {
    struct Case {
        dmz_orientation orientation;
        float insetX, insetY;
    };
    const float w = 640, h = 480;
    const Case cases[] = {
        {1, w * 0.0541666f, h * 0.2890625f},
        {2, w * 0.0541666f, h * 0.2890625f},
        {3, w * 0.21875f, h * 0.165625f},
        {4, w * 0.21875f, h * 0.165625f},
        {0, 0, 0},
        {7, 0, 0},
    };
    // Each inset is taken off both sides. For orientation 3, 640 * 0.21875 = 140 and 480 *
    // 0.165625 = 79.5, so the frame is 360 by 321. Orientations 0 and 7 have no inset and give
    // back the whole area. The comparison is exact, so the function has to round its floats just
    // as this expression does.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.orientation);
        EXPECT_EQ(dmz_guide_frame(c.orientation, w, h),
                  (dmz_rect{c.insetX, c.insetY, w - 2 * c.insetX, h - 2 * c.insetY}));
    }
    // Besides the two swapping pairs, values outside 1 to 4 are expected to map to 1, so applying
    // the function twice does not bring 0 or 9 back.
    const std::array<std::pair<int, int>, 6> opposite{{{1, 2}, {2, 1}, {3, 4}, {4, 3}, {0, 1}, {9, 1}}};
    for (const auto& [from, to] : opposite) EXPECT_EQ(dmz_opposite_orientation(from), to) << from;
}

TEST(CameraRecordsTest, ReadCardInfoDeviceAndScannerView) {
    auto read = CardCaptureReadCardInfo::cardInfoWithNumber("4111", {1, 2, 3, 4}, 7, 12, 2030);
    EXPECT_EQ(read->numbers, "4111");
    EXPECT_EQ(read->xOffsets.size(), 4u);
    EXPECT_EQ(read->yOffset, 7u);
    EXPECT_EQ(read->expiryMonth, 12u);
    EXPECT_EQ(read->expiryYear, 2030u);
    EXPECT_FALSE(read->isFlipped);

    EXPECT_FALSE(CardCaptureDevice::platformName().empty());
    EXPECT_FALSE(CardCaptureDevice::is3GS());
    EXPECT_TRUE(CardCaptureDevice::shouldSetPixelFormat());
    EXPECT_FALSE(CardCaptureDevice::hasVideoCamera());
    // Both a malformed name with a slash in it and a plain unknown name have to give nullopt, so
    // callers can tell a missing value from an empty one.
    EXPECT_EQ(CardCaptureDevice::getSysInfoByName("kernel.../etc"), std::nullopt);
    EXPECT_EQ(CardCaptureDevice::getSysInfoByName("no.such.value"), std::nullopt);

    auto view = CardCaptureView::create();
    EXPECT_EQ(view->cameraPreviewFrame(), ui::Rect::zero());
    EXPECT_TRUE(view->scanExpiry);
}

// Shared edges count as covered. There is no tolerance, so a blade that falls short of the view by
// a rounding error fails.
bool coversView(const ui::Rect& blade, const ui::Rect& view) {
    return blade.minX() <= view.minX() && blade.minY() <= view.minY() && blade.maxX() >= view.maxX() &&
           blade.maxY() >= view.maxY();
}

// Two rectangles are apart as soon as one side separates them, so one true condition is enough.
// Touching counts as outside, and eps absorbs the rounding left by a turn through pi / 2, whose
// cosine is not exactly zero in floating point.
bool outsideView(const ui::Rect& blade, const ui::Rect& view) {
    const double eps = 1e-6;
    return blade.maxX() <= view.minX() + eps || blade.minX() >= view.maxX() - eps ||
           blade.maxY() <= view.minY() + eps || blade.minY() >= view.maxY() - eps;
}

TEST(ShutterTest, BladesCoverTheViewClosedAndLeaveItOpen) {
    testing::UiTestScope scope;
    auto shutter = CardCaptureShutterView::create({0, 0, 320, 200});
    const ui::Rect view = shutter->bounds();
    const std::shared_ptr<ShutterLayer> blades[] = {shutter->left, shutter->bottom, shutter->right,
                                                    shutter->top};
    // The anchor is the corner, in unit coordinates, about which a blade turns. This array and
    // blades are matched by index, so reordering one means reordering the other.
    const ui::Point anchors[] = {{1, 1}, {1, 0}, {0, 0}, {0, 1}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(blades[i]->layer().anchorPoint(), anchors[i]);
        EXPECT_EQ(blades[i]->openAngle, -std::numbers::pi / 2);
        EXPECT_EQ(blades[i]->closedAngle, 0);
        // The closed angle is 0, so a closed blade carries no transform, and each blade covers the
        // view by itself.
        EXPECT_TRUE(blades[i]->layer().transform().isIdentity());
        EXPECT_TRUE(coversView(blades[i]->frame(), view)) << i;
    }
    EXPECT_TRUE(shutter->clipsToBounds());
    EXPECT_FALSE(shutter->open());

    // Unanimated: the turn happens with no animation.
    ui::Animation::clearRecorded();
    // The record was emptied just before, so its being empty afterwards says something about this
    // call alone.
    shutter->setOpen(true);
    EXPECT_TRUE(shutter->open());
    EXPECT_TRUE(ui::Animation::recorded().empty());
    const auto quarterBack = ui::AffineTransform::makeRotation(-std::numbers::pi / 2);
    // The entry d is left out because in a pure rotation it equals a.
    for (int i = 0; i < 4; ++i) {
        const auto t = blades[i]->layer().transform();
        EXPECT_NEAR(t.a, quarterBack.a, 1e-12);
        EXPECT_NEAR(t.b, quarterBack.b, 1e-12);
        EXPECT_NEAR(t.c, quarterBack.c, 1e-12);
        EXPECT_TRUE(outsideView(blades[i]->frame(), view)) << i;
    }

    // Animated: one turn per blade over the given duration; setting the same state does nothing.
    shutter->setOpen(false, true, 0.6);
    // The record still starts at the clearing above, so four entries mean that closing added one
    // animation per blade and opening added none.
    ASSERT_EQ(ui::Animation::recorded().size(), 4u);
    for (const auto& animation : ui::Animation::recorded()) {
        EXPECT_EQ(animation->keyPath, "transform");
        EXPECT_EQ(animation->duration, 0.6);
    }
    // The shutter is already closed, so the count has to stay at 4 and not rise to 8.
    shutter->setOpen(false, true, 0.6);
    EXPECT_EQ(ui::Animation::recorded().size(), 4u);
    // Time has not moved yet, so this shows that the layer holds its final transform from the
    // moment the animation starts.
    for (const auto& blade : blades) EXPECT_TRUE(blade->layer().transform().isIdentity());
    // 0.7 is past the 0.6 duration, so the animations have ended and must be gone from their
    // layers.
    scope.advance(0.7);
    for (const auto& blade : blades) EXPECT_EQ(blade->layer().animation("transform"), nullptr);

    // A new size places the blades again.
    shutter->setFrame({0, 0, 100, 400});
    // The shutter is still closed here. Its height went from 200 to 400, and the blades have to
    // fit at once, with no layout call in between.
    for (const auto& blade : blades) EXPECT_TRUE(coversView(blade->frame(), shutter->bounds()));
}

TEST(ResourceTest, BoltPathButtonAndImages) {
    testing::UiTestScope scope;
    using E = ui::PathElement;
    const auto path = CardCaptureResource::lightningBoltPath(40);
    const auto& elements = path.elements();
    // A fatal check, because elements[3] and the first and last entries are read next.
    ASSERT_EQ(elements.size(), 8u);
    EXPECT_EQ(elements.front(), E::moveTo({16, 0}));
    EXPECT_EQ(elements[3], E::lineTo({8, 40}));
    EXPECT_EQ(elements.back(), E::closePath());
    // The outline stays in a box 0.65 as wide as it is high.
    for (const auto& e : elements) {
        // Closing the path adds no new position, so its point is not part of the outline.
        if (e.type == E::Type::closePath) continue;
        EXPECT_GE(e.point.x, 0);
        EXPECT_LE(e.point.x, 40 * 0.65);
        EXPECT_GE(e.point.y, 0);
        EXPECT_LE(e.point.y, 40);
    }

    auto on = CardCaptureResource::boltImageForTorchOn(true);
    auto off = CardCaptureResource::boltImageForTorchOn(false);
    // 20 by 30 points at scale 2 make 40 by 60 pixels, so pixel (20, 30) is the middle and (1, 58)
    // lies near a corner.
    EXPECT_EQ(on->size(), (ui::Size{20, 30}));
    EXPECT_EQ(on->scale(), 2);
    // Inside the bolt (at its middle), white when on and black when off; outside clear.
    EXPECT_EQ(on->pixel(20, 30), ui::Color::white(1));
    EXPECT_EQ(off->pixel(20, 30), ui::Color::white(0));
    EXPECT_EQ(off->pixel(1, 58).alpha, 0);

    auto button = CardCaptureResource::lightButton();
    EXPECT_EQ(button->buttonType(), ui::ButtonType::custom);
    EXPECT_EQ(button->layer().cornerRadius(), 4);
    EXPECT_TRUE(button->clipsToBounds());
    EXPECT_EQ(button->layer().borderWidth(), 1);
    EXPECT_EQ(button->layer().borderColor(), ui::Color::white(0.8));
    EXPECT_EQ(button->backgroundColor(), ui::Color::white(0.3, 1));
    ASSERT_NE(button->currentImage(), nullptr);
    EXPECT_GE(button->frame().width(), 20);
    EXPECT_GE(button->frame().height(), 30);
}

TEST(GpuFilterTest, MatrixHelpers) {
    float m[16];
    CardCaptureGPUFilter::loadIdentityMatrix(m, 3);
    EXPECT_EQ(CardCaptureGPUFilter::matrixAsString(m, 3, true),
              "1.00 0.00 0.00 \n0.00 1.00 0.00 \n0.00 0.00 1.00 \n");
    // The bounds are x 0 to 4, y 0 to 2 and z -1 to 1. The scales are 2/4 = 0.5, 2/2 = 1 and -2/2
    // = -1, and the shifts are -(4+0)/4 = -1, -(2+0)/2 = -1 and -(1-1)/2, a negative zero that
    // prints as -0.00. The flag of matrixAsString swaps rows and columns in the text, which moves
    // the shifts from the last column to the last row.
    CardCaptureGPUFilter::loadOrthoMatrix(m, 0, 4, 0, 2, -1, 1);
    EXPECT_EQ(CardCaptureGPUFilter::matrixAsString(m, 4, false),
              "0.50 0.00 0.00 -1.00 \n0.00 1.00 0.00 -1.00 \n0.00 0.00 -1.00 -0.00 \n0.00 0.00 0.00 1.00 \n");
    EXPECT_EQ(CardCaptureGPUFilter::matrixAsString(m, 4, true),
              "0.50 0.00 0.00 0.00 \n0.00 1.00 0.00 0.00 \n0.00 0.00 -1.00 0.00 \n-1.00 -1.00 -0.00 1.00 \n");
}

// A smooth synthetic picture: red across, green down, blue fixed, opaque.
std::shared_ptr<ui::Image> gradientImage(int width, int height) {
    ui::ImageContext context({double(width), double(height)}, true, 1);
    // Dividing by size - 1 makes the last column and row reach exactly 1, so width and height both
    // have to be at least 2. The smooth ramp also keeps bilinear samples insensitive to tiny
    // shifts.
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            context.context().setFillColor(
                ui::Color::rgba(double(x) / (width - 1), double(y) / (height - 1), 0.5));
            context.context().fillRect({double(x), double(y), 1, 1});
        }
    }
    return context.image();
}

// The GPU's mapping on the CPU: each output pixel's centre is taken back through the matrix (a
// homography of the quad) to the source, sampled bilinearly with clamped edges; outside the quad clear.
struct Expected {
    // Set when the output pixel maps back into the quad. Otherwise the colours stay 0 and only
    // transparency is to be checked.
    bool inside = false;
    // Set on either side of the quad's border, where the result depends on how the GPU rounds
    // coverage, so such pixels are skipped.
    bool nearEdge = false;
    double r = 0, g = 0, b = 0;
};

Expected cpuMapping(const ui::Image& source, const float* m /* column-major */, int x, int y, int width,
                    int height) {
    auto at = [m](int row, int col) { return double(m[col * 4 + row]); };
    // Rows x, y and w of the matrix over (px, py, 1) (z = 0 on the quad).
    const double h[3][3] = {
        {at(0, 0), at(0, 1), at(0, 3)}, {at(1, 0), at(1, 1), at(1, 3)}, {at(3, 0), at(3, 1), at(3, 3)}};
    const double det = h[0][0] * (h[1][1] * h[2][2] - h[1][2] * h[2][1]) -
                       h[0][1] * (h[1][0] * h[2][2] - h[1][2] * h[2][0]) +
                       h[0][2] * (h[1][0] * h[2][1] - h[1][1] * h[2][0]);
    // The inverse is the matrix of cofactors over the determinant, so the matrix must be
    // invertible: a zero det would turn every result into infinity or NaN.
    double inv[3][3];
    inv[0][0] = (h[1][1] * h[2][2] - h[1][2] * h[2][1]) / det;
    inv[0][1] = (h[0][2] * h[2][1] - h[0][1] * h[2][2]) / det;
    inv[0][2] = (h[0][1] * h[1][2] - h[0][2] * h[1][1]) / det;
    inv[1][0] = (h[1][2] * h[2][0] - h[1][0] * h[2][2]) / det;
    inv[1][1] = (h[0][0] * h[2][2] - h[0][2] * h[2][0]) / det;
    inv[1][2] = (h[0][2] * h[1][0] - h[0][0] * h[1][2]) / det;
    inv[2][0] = (h[1][0] * h[2][1] - h[1][1] * h[2][0]) / det;
    inv[2][1] = (h[0][1] * h[2][0] - h[0][0] * h[2][1]) / det;
    inv[2][2] = (h[0][0] * h[1][1] - h[0][1] * h[1][0]) / det;
    // Pixel centres go to the -1 to 1 range. For x = 0 and width 64 this is 0.5 / 64 * 2 - 1 =
    // -0.984375. Y is flipped because image rows count downwards while clip space points up.
    const double X = (x + 0.5) / width * 2 - 1;
    const double Y = 1 - (y + 0.5) / height * 2;
    const double v0 = inv[0][0] * X + inv[0][1] * Y + inv[0][2];
    const double v1 = inv[1][0] * X + inv[1][1] * Y + inv[1][2];
    const double v2 = inv[2][0] * X + inv[2][1] * Y + inv[2][2];
    // The perspective divide. It has to follow the full matrix product, since v2 changes from
    // pixel to pixel once w is not constant.
    const double px = v0 / v2, py = v1 / v2;
    Expected e;
    e.inside = std::abs(px) <= 1 && std::abs(py) <= 1;
    // The margin is in quad units, where the full side is 2. For 64 by 48 it is 4 / 48, about
    // 0.083, or two source rows.
    const double margin = 4.0 / std::min(width, height);
    e.nearEdge = std::abs(std::abs(px) - 1) < margin || std::abs(std::abs(py) - 1) < margin;
    if (!e.inside) return e;
    const int sw = source.pixelWidth(), sh = source.pixelHeight();
    // Taking off 0.5 puts whole numbers on texel centres. Under the identity, x = 0 gives (1 -
    // 0.984375) / 2 * 64 - 0.5 = 0, so a pixel samples exactly itself.
    const double u = (px + 1) / 2 * sw - 0.5, v = (1 - py) / 2 * sh - 0.5;
    // Near the left or top border u and v can drop to -0.5. Floor then gives -1 with a fraction of
    // 0.5, and the clamp below repeats the border pixel. Plain truncation would give 0 and a
    // negative weight.
    const int x0 = int(std::floor(u)), y0 = int(std::floor(v));
    const double fx = u - x0, fy = v - y0;
    auto px_at = [&](int xi, int yi) {
        return source.pixel(std::clamp(xi, 0, sw - 1), std::clamp(yi, 0, sh - 1));
    };
    const ui::Color c00 = px_at(x0, y0), c10 = px_at(x0 + 1, y0), c01 = px_at(x0, y0 + 1),
                    c11 = px_at(x0 + 1, y0 + 1);
    // Blends along x in the upper and lower pair, then along y between them, so the arguments must
    // come as upper left, upper right, lower left, lower right.
    auto mix = [&](double a, double b, double c, double d) {
        return (a * (1 - fx) + b * fx) * (1 - fy) + (c * (1 - fx) + d * fx) * fy;
    };
    e.r = mix(c00.red, c10.red, c01.red, c11.red);
    e.g = mix(c00.green, c10.green, c01.green, c11.green);
    e.b = mix(c00.blue, c10.blue, c01.blue, c11.blue);
    return e;
}

// Compares the filter's output with the CPU mapping; returns how many pixels differ from the input.
int compareWithCpu(const ui::Image& source, const ui::Image& output, const float* m) {
    const int width = output.pixelWidth(), height = output.pixelHeight();
    // Three steps of an 8-bit channel, to allow for rounding and the GPU's limited filtering
    // precision.
    const double tolerance = 3.0 / 255;
    int differing = 0, checked = 0;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const Expected e = cpuMapping(source, m, x, y, width, height);
            const ui::Color got = output.pixel(x, y);
            if (e.nearEdge) continue;
            ++checked;
            if (!e.inside) {
                EXPECT_EQ(got.alpha, 0) << x << "," << y;
                continue;
            }
            EXPECT_NEAR(got.alpha, 1, tolerance) << x << "," << y;
            EXPECT_NEAR(got.red, e.r, tolerance) << x << "," << y;
            EXPECT_NEAR(got.green, e.g, tolerance) << x << "," << y;
            EXPECT_NEAR(got.blue, e.b, tolerance) << x << "," << y;
            const ui::Color in = source.pixel(x, y);
            // The 0.02 threshold lies above the tolerance of about 0.012, so rounding that passes
            // the checks does not count as a change. Blue is constant in the gradient and could
            // not show movement.
            if (std::abs(in.red - got.red) > 0.02 || std::abs(in.green - got.green) > 0.02) ++differing;
            // Stops after a failure so that a wrong mapping does not report thousands of pixels.
            // The count returned is then partial.
            if (::testing::Test::HasFailure()) return differing;
        }
    }
    // Guards against passing on too little evidence: more than half of the pixels must have been
    // away from the border.
    EXPECT_GT(checked, width * height / 2);
    return differing;
}

TEST(GpuFilterTest, TransformFilterMatchesTheCpuMappingForIdentityAndPerspective) {
    const int width = 64, height = 48;
    auto source = gradientImage(width, height);
    CardCaptureGPUTransformFilter filter({double(width), double(height)});
    EXPECT_EQ(filter.size(), (ui::Size{64, 48}));

    float identity[16];
    // No matrix has been set on the filter yet, so comparing with the identity also fixes its
    // starting state.
    CardCaptureGPUFilter::loadIdentityMatrix(identity, 4);
    auto same = filter.processUIImage(*source, {double(width), double(height)});
    // The same filter is used again below, so finish has to leave it able to process another
    // image.
    filter.finish();
    ASSERT_NE(same, nullptr);
    ASSERT_EQ(same->pixelWidth(), width);
    ASSERT_EQ(same->pixelHeight(), height);
    EXPECT_EQ(compareWithCpu(*source, *same, identity), 0);

    // A perspective: shrunk, sheared and with w growing to the right and downwards.
    const float rows[4][4] = {
        {0.8f, 0.1f, 0, 0.05f}, {0, 0.9f, 0, -0.05f}, {0, 0, 1, 0}, {0.15f, -0.1f, 0, 1}};
    // The rows are written as read on paper, while the filter takes columns one after another. The
    // x shift 0.05 at rows[0][3] lands in element 12, and the 0.15 that makes w grow with x lands
    // in element 3.
    float perspective[16];
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) perspective[c * 4 + r] = rows[r][c];
    // Over the quad w runs from 1 - 0.15 - 0.1 = 0.75 at the upper left to 1.25 at the lower
    // right, so it stays positive and the divide is well defined.
    filter.setPerspectiveMat(perspective);
    auto warped = filter.processUIImage(*source, {double(width), double(height)});
    // It really moved the picture: most pixels differ from the input.
    EXPECT_GT(compareWithCpu(*source, *warped, perspective), width * height / 4);
}

TEST(GpuFilterTest, RenderersShareTheDisplaySafely) {
    auto source = gradientImage(16, 16);
    // Held by pointer so that it can be destroyed while the second filter, created before that, is
    // still alive.
    auto first = std::make_unique<CardCaptureGPUTransformFilter>(ui::Size{16, 16});
    CardCaptureGPUTransformFilter second({16, 16});
    first.reset();  // the other renderer keeps working
    auto out = second.processUIImage(*source, {16, 16});
    ASSERT_NE(out, nullptr);
    EXPECT_NEAR(out->pixel(8, 8).red, source->pixel(8, 8).red, 3.0 / 255);
}

TEST(GpuFilterTest, NoContextMeansAnErrorNotAPassThrough) {
    // An EGL platform that does not exist: no display, so no context.
    CardCaptureGPURenderer::setPlatformForTesting(0x1234);
    // The error has to come from the constructor, before there is an object that could hand back
    // its input unchanged.
    EXPECT_THROW(CardCaptureGPUTransformFilter({16, 16}), CardCaptureGPUError);
    EXPECT_THROW(CardCaptureGPURenderer({16, 16}), CardCaptureGPUError);
    // The platform setting is static and outlasts the objects, so it is put back before the next
    // checks. Otherwise the zero width and the bad shader would seem to fail for the wrong reason,
    // and later tests would be affected.
    CardCaptureGPURenderer::setPlatformForTesting(0);
    EXPECT_THROW(CardCaptureGPURenderer({0, 16}), CardCaptureGPUError);
    // Shaders that do not compile are an error too.
    EXPECT_THROW(
        CardCaptureGPUFilter({8, 8}, "not a shader", CardCaptureGPUTransformFilter::fragmentShaderSource),
        CardCaptureGPUError);
}

}  // namespace
}  // namespace tarvo
