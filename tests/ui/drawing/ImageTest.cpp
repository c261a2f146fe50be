/*
 * Tests finding images by name and scale, painting them as tinted templates, reading and writing
 * PNG, and drawing into the current context. Apart from the library icons, the tests work on one
 * small half-black, half-clear image, so one pixel from each half tells whether colour and
 * transparency both survived. Files needed for the failure and scale cases are written to a
 * temporary folder that is opened as a bundle.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "DrawingTestSupport.h"
#include "tarvo/platform/foundation/Bundle.h"
#include "tarvo/platform/ui/Image.h"
#include "tarvo/platform/ui/ImageContext.h"
#include "tests/support/TestEnvironment.h"

namespace tarvo::ui {
namespace {

using testing::expectColor;

// A 10 x 10 point image: opaque black on the left half, clear on the right.
std::shared_ptr<Image> halfBlack(double scale = 1) {
    // Drawing is in points while pixel() reads pixels: at scale 2 the image is 20 x 20 pixels,
    // with columns 0 to 9 black.
    ImageContext image({10, 10}, false, scale);
    image.context().setFillColor(Color::blackColor());
    image.context().fillRect({0, 0, 5, 10});
    return image.image();
}

TEST(ImageNamed, FindsTheLibraryImagesAtTheirScales) {
    const auto sharpest = Image::named("card-visa");
    ASSERT_TRUE(sharpest);
    // With no scale asked for, the 3x file wins. Its 144 pixels over 3 give the same 48 points
    // that the 1x file reports.
    EXPECT_EQ(sharpest->scale(), 3);
    EXPECT_EQ(sharpest->size(), (Size{48, 30}));
    EXPECT_EQ(sharpest->pixelWidth(), 144);

    const auto single = Image::named("card-visa", 1);
    ASSERT_TRUE(single);
    EXPECT_EQ(single->scale(), 1);
    EXPECT_EQ(single->size(), sharpest->size());
    ASSERT_TRUE(Image::named("card-visa.png", 2));
    EXPECT_EQ(Image::named("card-visa.png", 2)->scale(), 2);

    for (const char* name :
         {"arrow-left", "arrow-right", "arrow-down-box", "icon-close", "ic_photo_camera", "icon_success",
          "icon_error", "card-mc", "card-amex", "card-jcb", "card-discover", "card-diners", "card-cmr",
          "card-maestro", "card-ripley", "card-banco-ripley"}) {
        const auto image = Image::named(name);
        ASSERT_TRUE(image) << name;
        // Loading alone would also pass for a fully transparent file, so each icon must have some
        // visible ink.
        EXPECT_GT(testing::inkBounds(*image).size.width, 0) << name << " is blank";
    }
}

TEST(ImageNamed, IsNoneWhenAbsentOrUnreadable) {
    EXPECT_FALSE(Image::named("no-such-image"));
    EXPECT_FALSE(Image::named(""));
    EXPECT_FALSE(Image::named("../resources/card-visa"));

    tarvo::testing::TemporaryHome home;
    const std::filesystem::path folder = home.path();
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before the bundle looks it up.
    std::ofstream(folder / "broken.png") << "not a png";
    // The @2x suffix is what tells the lookup the scale: 20 pixels over 2 are the 10 points
    // expected below.
    ASSERT_TRUE(halfBlack(2)->writePNG((folder / "logo@2x.png").string()));
    const foundation::Bundle bundle(folder.string());
    EXPECT_FALSE(Image::named("broken", bundle));
    // Only a 2x file: found for any asked scale, with its own scale.
    for (double scale : {0.0, 1.0, 3.0}) {
        const auto logo = Image::named("logo", bundle, scale);
        ASSERT_TRUE(logo);
        EXPECT_EQ(logo->scale(), 2);
        EXPECT_EQ(logo->size(), (Size{10, 10}));
    }
}

TEST(Image, TemplatesArePaintedInTheTintThroughTheirAlpha) {
    const auto original = halfBlack();
    // This yields a separate image; the original must keep its automatic mode, since the cases
    // below draw both.
    const auto asTemplate = original->withRenderingMode(ImageRenderingMode::alwaysTemplate);
    EXPECT_EQ(original->renderingMode(), ImageRenderingMode::automatic);
    EXPECT_EQ(asTemplate->renderingMode(), ImageRenderingMode::alwaysTemplate);

    const Color tint = Color::rgba(0.9, 0.2, 0.1, 1);
    struct Case {
        std::shared_ptr<Image> image;
        std::optional<Color> tint;
        Color left;
    };
    const Case cases[] = {
        {asTemplate, tint, tint},
        {asTemplate, std::nullopt, Color::blackColor()},
        {original, tint, Color::blackColor()},  // only templates take the tint
    };
    for (const auto& c : cases) {
        // The 10-point image is stretched to 20 points at scale 2, or 40 pixels, so black covers
        // columns 0 to 19. Column 5 tests the painted half and column 35 the clear one.
        ImageContext out({20, 20}, false, 2);
        out.context().drawImage(*c.image, {0, 0, 20, 20}, c.tint);
        const auto result = out.image();
        expectColor(result->pixel(5, 20), c.left);
        expectColor(result->pixel(35, 20), Color::clearColor());
    }

    // The tint's alpha multiplies the image's own: 1 * 0.5 = 0.5 on the black half, and 0 stays 0
    // on the clear half.
    const auto baked = original->tinted(Color::rgba(0, 0, 1, 0.5));
    expectColor(baked->pixel(2, 2), Color::rgba(0, 0, 1, 0.5));
    expectColor(baked->pixel(7, 2), Color::clearColor());
}

TEST(Image, RoundTripsThroughPngAndRejectsGarbage) {
    const auto image = halfBlack(2);
    // The scale is passed again when decoding, so that 20 pixels become 10 points and the sizes
    // can match.
    const auto copy = Image::fromPNGData(image->pngData(), 2);
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->size(), image->size());
    expectColor(copy->pixel(1, 1), Color::blackColor());
    expectColor(copy->pixel(15, 1), Color::clearColor());
    // The data starts like a PNG, so decoding has to fail on what follows and not just on the
    // first bytes.
    EXPECT_FALSE(Image::fromPNGData(foundation::dataFromString("\x89PNG garbage")));
    EXPECT_FALSE(Image::fromPNGData({}));
    EXPECT_FALSE(Image::fromFile("/nonexistent/file.png"));
}

TEST(Image, DrawsIntoTheCurrentContextOnly) {
    const auto image = halfBlack();
    image->draw(Point{0, 0});  // no context: nothing happens
    // Constructing the context makes it current, which is how the next draw, given no context,
    // finds its target.
    ImageContext out({10, 10}, false, 1);
    image->draw(Rect{0, 0, 10, 10});
    expectColor(out.image()->pixel(1, 1), Color::blackColor());
}

}  // namespace
}  // namespace tarvo::ui
