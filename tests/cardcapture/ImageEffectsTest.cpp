/*
 * Checks the blur, saturation, tint and mask effects on small pictures drawn in code, then the
 * screen cover and card logos built on top of them. Solid colours make the expected pixel a matter
 * of simple blending arithmetic, and a black and white edge makes the blur itself visible. The
 * fixture sets the main screen to scale 2, and output pictures take that scale rather than their
 * source's, so pixel coordinates depend on it. The last two cases compare whole pictures with
 * stored reference files.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "tarvo/cardcapture/CardCaptureCreditCardInfo.h"
#include "tarvo/cardcapture/CardCaptureLocalizedString.h"
#include "tarvo/cardcapture/CardCaptureUtilities.h"
#include "tarvo/cardcapture/ImageEffects.h"
#include "tarvo/platform/foundation/Log.h"
#include "tarvo/platform/ui/ImageContext.h"
#include "tarvo/platform/ui/ImageView.h"
#include "tarvo/platform/ui/Label.h"
#include "tarvo/platform/ui/Screen.h"
#include "tarvo/platform/ui/TextField.h"
#include "tarvo/platform/ui/Window.h"
#include "tests/cardcapture/CardCaptureTestSupport.h"
#include "tests/support/ui/RenderToPng.h"
#include "tests/support/ui/UiTestScope.h"

namespace tarvo {
namespace {

using ui::Color;

// An image of `size` points at `scale`, drawn by `draw`.
template <typename Draw>
std::shared_ptr<ui::Image> drawn(ui::Size size, double scale, Draw draw) {
    ui::ImageContext context(size, false, scale);
    // Drawing has to finish before image() is called, because the picture is taken from what the
    // context holds at that moment.
    draw(context.context());
    return context.image();
}

std::shared_ptr<ui::Image> solid(ui::Size size, double scale, const Color& colour) {
    return drawn(size, scale, [&](ui::GraphicsContext& g) {
        g.setFillColor(colour);
        g.fillRect({{0, 0}, size});
    });
}

// Channels are compared within a tolerance, since blending and storage round the values; `where`
// names the sample in a failure message.
void expectNear(const Color& actual, const Color& expected, double tolerance, const char* where) {
    EXPECT_NEAR(actual.red, expected.red, tolerance) << where;
    EXPECT_NEAR(actual.green, expected.green, tolerance) << where;
    EXPECT_NEAR(actual.blue, expected.blue, tolerance) << where;
    EXPECT_NEAR(actual.alpha, expected.alpha, tolerance) << where;
}

class ImageEffectsTest : public ::testing::Test {
  protected:
    // Runs after `scope` is constructed, so the scale is set within its lifetime. Cases that count
    // single pixels lower it to 1 themselves.
    void SetUp() override { ui::Screen::main().setScale(2); }
    testing::UiTestScope scope;
};

TEST_F(ImageEffectsTest, BoxSizesPerScale) {
    // Radii are in pixels, hence points times scale. Box sizes are odd so that a box has a middle
    // pixel: the values agree with radius * 3 * sqrt(2 * pi) / 4 + 0.5 rounded down, then raised
    // by one when even. For 20 that gives 38, so 39; for 0 it gives 0, so 1.
    const std::vector<std::pair<double, int>> cases = {
        {10 * 2.0, 39}, {10 * 1.0, 19}, {10 * 3.0, 57}, {30 * 2.0, 113}, {0, 1}, {0.1, 1}, {1, 3},
    };
    for (const auto& [radius, box] : cases) EXPECT_EQ(boxSizeForBlurRadius(radius), box) << radius;
}

TEST_F(ImageEffectsTest, ChecksRefuseWithOneLogLineEach) {
    foundation::LogCapture log;
    // One point at scale 2 is two pixels wide; the same surface read at scale 4 is half a point
    // wide, below the minimum of one.
    auto narrow = solid({1, 10}, 2, Color::redColor());
    auto half = ui::Image::fromSurface(narrow->cairoSurface(), 4);  // 0.5 x 5 points
    ASSERT_TRUE(half);
    EXPECT_FALSE(applyBlurWithRadius(*half, 10, std::nullopt, 1.8));
    ui::Image noBitmap(nullptr, 1);
    EXPECT_FALSE(applyBlurWithRadius(noBitmap, 10, std::nullopt, 1.8));
    auto image = solid({10, 10}, 2, Color::redColor());
    // The source is valid here, so the refusal can only come from the mask.
    EXPECT_FALSE(applyBlurWithRadius(*image, 10, std::nullopt, 1.8, &noBitmap));
    const auto lines = log.lines();
    ASSERT_EQ(lines.size(), 3u);
    // Only the start of the line is compared, as the description of the image follows it.
    EXPECT_EQ(
        lines[0].rfind("*** error: invalid size: (0.50 x 5.00). Both dimensions must be >= 1: <Image", 0),
        0u);
    // Here an image without a bitmap has no size either, so the size check speaks first.
    EXPECT_EQ(lines[1].rfind("*** error: invalid size: (0.00 x 0.00). Both dimensions must be >= 1: ", 0),
              0u);
    EXPECT_EQ(lines[2].rfind("*** error: maskImage must be backed by a CGImage: <Image", 0), 0u);
}

TEST_F(ImageEffectsTest, WithoutBlurOnlyTheTintReachesTheOutput) {
    auto image = solid({8, 6}, 1, Color::rgba(1, 0, 0, 1));
    const Color tint = Color::white(0.5, 0.3);
    // Ordinary blending of grey 0.5 at 30 percent over red: red becomes 0.7 + 0.15 = 0.85, green
    // and blue 0 + 0.15.
    const Color tinted{1 * 0.7 + 0.5 * 0.3, 0.15, 0.15, 1};
    // The three factors must give the same pixels: with radius 0 the saturation has no effect,
    // even at -1.
    for (double saturation : {1.0, 1.8, -1.0}) {
        auto out = applyBlurWithRadius(*image, 0, tint, saturation);
        ASSERT_TRUE(out);
        EXPECT_EQ(out->size(), (ui::Size{8, 6}));
        EXPECT_EQ(out->scale(), 2);
        // The source has scale 1 but the output has 2, so 8 by 6 points are 16 by 12 pixels and
        // (15, 11) is the last corner.
        for (auto [x, y] : std::vector<std::pair<int, int>>{{0, 0}, {7, 5}, {15, 11}})
            expectNear(out->pixel(x, y), tinted, 0.01, "tinted");
    }
    auto plain = applyBlurWithRadius(*image, 0, std::nullopt, 1.8);
    ASSERT_TRUE(plain);
    expectNear(plain->pixel(3, 3), Color::rgba(1, 0, 0, 1), 0.005, "untouched");
}

TEST_F(ImageEffectsTest, AUniformImageStaysUniform) {
    for (const Color colour : {Color::white(0.4), Color::rgba(0.2, 0.5, 0.7, 1)}) {
        auto image = solid({20, 12}, 2, colour);
        // By the size table above, radius 10 at scale 2 means a box of 39 pixels on a picture of
        // 40 by 24. The box reaches past the border almost everywhere, so a border that faded or
        // darkened would show as a difference between pixels.
        auto out = applyBlurWithRadius(*image, 10, std::nullopt, 1.8);
        ASSERT_TRUE(out);
        const Color first = out->pixel(0, 0);
        for (int y = 0; y < out->pixelHeight(); y += 3)
            for (int x = 0; x < out->pixelWidth(); x += 3)
                ASSERT_EQ(out->pixel(x, y), first) << x << "," << y;
        // Only grey can be compared with its source colour, because a saturation factor of 1.8
        // shifts the coloured one.
        if (colour.red == colour.green) expectNear(first, colour, 0.01, "grey keeps its grey");
    }
    // A saturation change on a coloured picture moves its colours away from grey.
    auto image = solid({20, 12}, 2, Color::rgba(0.2, 0.5, 0.7, 1));
    auto saturated = applyBlurWithRadius(*image, 1, std::nullopt, 1.8);
    ASSERT_TRUE(saturated);
    // Red is the lowest channel and blue the highest, so moving away from grey lowers the one and
    // raises the other.
    EXPECT_LT(saturated->pixel(5, 5).red, 0.2);
    EXPECT_GT(saturated->pixel(5, 5).blue, 0.7);
}

TEST_F(ImageEffectsTest, AMaskKeepsTheSharpPictureOutsideItAndTheTintGoesOverAll) {
    // At scale 1 pixels equal points, which puts the edge exactly between columns 19 and 20.
    ui::Screen::main().setScale(1);
    // Black left, white right: a sharp edge down the middle.
    auto image = drawn({40, 40}, 1, [](ui::GraphicsContext& g) {
        g.setFillColor(Color::whiteColor());
        g.fillRect({0, 0, 40, 40});
        g.setFillColor(Color::blackColor());
        g.fillRect({0, 0, 20, 40});
    });
    // The mask lets the blurred picture through in the top half only.
    auto mask = drawn({40, 40}, 1, [](ui::GraphicsContext& g) {
        // The painted half is black and still lets the blur through, while the unpainted half
        // blocks it: coverage counts, not brightness.
        g.setFillColor(Color::blackColor());
        g.fillRect({0, 0, 40, 20});
    });
    // A saturation of 1 leaves colours alone, so any change comes from the blur.
    auto out = applyBlurWithRadius(*image, 3, std::nullopt, 1, mask.get());
    ASSERT_TRUE(out);
    // Top half: the edge is soft.
    const double topLeftOfEdge = out->pixel(19, 5).red, topRightOfEdge = out->pixel(20, 5).red;
    // Column 19 was pure black and column 20 pure white; values moved inwards show that each took
    // in some of the other side.
    EXPECT_GT(topLeftOfEdge, 0.2);
    EXPECT_LT(topRightOfEdge, 0.8);
    // Bottom half: the sharp receiver.
    EXPECT_EQ(out->pixel(19, 35), Color::blackColor());
    EXPECT_EQ(out->pixel(20, 35), Color::whiteColor());

    auto tinted = applyBlurWithRadius(*image, 3, Color::rgba(0, 0, 1, 0.5), 1, mask.get());
    ASSERT_TRUE(tinted);
    expectNear(tinted->pixel(20, 35), Color::rgba(0.5, 0.5, 1, 1), 0.01, "tint over the sharp part");
    // Column 0 is far from the edge, so the blurred picture is still black there and half-strength
    // blue gives 0.5.
    expectNear(tinted->pixel(0, 5), Color::rgba(0, 0, 0.5, 1), 0.01, "tint over the blurred part");
}

TEST_F(ImageEffectsTest, TheReadyMadeEffects) {
    auto white = solid({10, 10}, 2, Color::whiteColor());
    struct Case {
        const char* name;
        std::shared_ptr<ui::Image> out;
        Color expected;
    };
    // White stays white under blur and saturation, so the results show the tint alone: dark is
    // 0.27 + 0.11 * 0.73, about 0.35. The last two tints come in with alpha 0.2 and 1 but both
    // cover 60 percent, leaving 0.4 of the white; the alpha passed in has no influence.
    const std::vector<Case> cases = {
        {"light", applyLightEffect(*white), Color::white(1.0)},
        {"extra light", applyExtraLightEffect(*white), Color::white(1 * 0.18 + 0.97 * 0.82)},
        {"dark", applyDarkEffect(*white), Color::white(1 * 0.27 + 0.11 * 0.73)},
        {"tint", applyTintEffectWithColor(*white, Color::rgba(1, 0, 0, 0.2)), Color::rgba(1, 0.4, 0.4, 1)},
        {"grey tint", applyTintEffectWithColor(*white, Color::white(0, 1)), Color::white(0.4)},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(c.out) << c.name;
        expectNear(c.out->pixel(10, 10), c.expected, 0.01, c.name);
    }
}

// A small card-entry screen as the app switcher would see it, covered by the blurred snapshot.
TEST_F(ImageEffectsTest, ThePrivacyCoverOfARenderedScreen) {
    testing::CardCaptureCacheScope cache;
    // The scale fixes the pixel size of the snapshot, which has to match the stored picture.
    ui::Screen::main().setScale(1);
    auto window = ui::Window::create({0, 0, 240, 160});
    window->setBackgroundColor(Color::white(0.94));
    auto title = ui::Label::create({16, 16, 208, 24});
    title->setText(CardCaptureLocalizedString("entry_card_number", "es"));
    auto field = ui::TextField::create({16, 48, 208, 32});
    field->setBackgroundColor(Color::whiteColor());
    field->setText("4111 1111 1111 1111");
    auto logo =
        ui::ImageView::create(CardCaptureCreditCardInfo::logoForCardType(CardCaptureCreditCardTypeVisa));
    logo->setFrame({16, 96, 48, 30});
    auto cvv = ui::Label::create({80, 100, 144, 24});
    cvv->setText("CVV 123");
    cvv->setTextColor(Color::rgba(0.8, 0.1, 0.1, 1));
    for (auto view : std::vector<std::shared_ptr<ui::View>>{title, field, logo, cvv})
        window->addSubview(view);
    // The snapshot is taken from the key window, so this has to come before it; without a key
    // window the cover has no image.
    window->makeKeyAndVisible();

    auto cover = CardCaptureUtilities::blurredScreenImageView();
    ASSERT_TRUE(cover->image());
    EXPECT_EQ(cover->frame(), (ui::Rect{0, 0, 240, 160}));
    EXPECT_TRUE(testing::matchesReferenceImage(*cover->image(),
                                               TARVO_CARDCAPTURE_REFERENCE_DIR "/PrivacyCover.png", 8, 40));
}

TEST_F(ImageEffectsTest, TheCardTypeLogoSheet) {
    testing::CardCaptureCacheScope cache;
    const std::vector<CardCaptureCreditCardType> types = {'3', '4', '5', '6', 'J'};
    // Five columns of 48 plus an 8 point gap and three rows of 30 plus 8, with a further 8 as
    // margin, make 288 by 122 points. The sheet itself is always drawn at scale 2, whatever the
    // screen scale is set to inside.
    auto sheet = drawn({5 * 56 + 8, 3 * 38 + 8}, 2, [&](ui::GraphicsContext& g) {
        g.setFillColor(Color::white(0.9));
        g.fillRect({0, 0, 5 * 56 + 8, 3 * 38 + 8});
        for (double scale : {1.0, 2.0, 3.0}) {
            ui::Screen::main().setScale(scale);
            // The reset follows the change of scale and precedes the lookups, so the logos are
            // fetched afresh for this scale; the check on logo->scale() below depends on it.
            CardCaptureBundle::resetForTesting();
            for (std::size_t i = 0; i < types.size(); ++i) {
                auto logo = CardCaptureCreditCardInfo::logoForCardType(types[i]);
                // A failed ASSERT leaves only this drawing function, so the comparison with the
                // reference still runs afterwards.
                ASSERT_TRUE(logo);
                ASSERT_EQ(logo->scale(), scale);
                // Rows start at 8, 46 and 84 points for scales 1, 2 and 3. The target size is the
                // same in all three, so rows differ in sharpness, not in size.
                g.drawImage(*logo, {8 + 56.0 * static_cast<double>(i), 8 + 38 * (scale - 1), 48, 30});
            }
        }
    });
    EXPECT_TRUE(testing::matchesReferenceImage(*sheet, TARVO_CARDCAPTURE_REFERENCE_DIR "/CardTypeLogos.png"));
}

}  // namespace
}  // namespace tarvo
