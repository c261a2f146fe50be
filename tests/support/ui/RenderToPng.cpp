/*
 * Renders view trees and checks the result against PNG files kept as references. The reference
 * check either rewrites the file or loads it, has the two images compared pixel by pixel, and
 * turns the counts into a test assertion with a readable message. Comparison works on whole
 * channel values of 0...255 with alpha multiplied in.
 */
#include "tests/support/ui/RenderToPng.h"

#include <array>
#include <cmath>
#include <cstdlib>
#include <filesystem>

#include "tarvo/platform/ui/Renderer.h"

namespace tarvo::testing {

namespace {

// Rounds to the nearest step instead of cutting off: 0.5 gives 127.5 and so 128.
int channel(double value) {
    return static_cast<int>(std::lround(value * 255));
}

// Premultiplied channels, so fully clear pixels compare equal whatever their colour.
std::array<int, 4> premultiplied(const ui::Color& c) {
    // Alpha stays as a fourth value, so clear and opaque black still differ: both have colour
    // channels of 0, but alpha 0 against 255. Full red at half alpha becomes 128, 0, 0, 128.
    return {channel(c.red * c.alpha), channel(c.green * c.alpha), channel(c.blue * c.alpha),
            channel(c.alpha)};
}

}  // namespace

std::shared_ptr<ui::Image> renderView(ui::View& view, double scale, std::optional<ui::Color> background) {
    return ui::Renderer::render(view, scale, background);
}

bool renderToPNG(ui::View& view, const std::string& path, double scale, std::optional<ui::Color> background) {
    return ui::Renderer::renderPNG(view, path, scale, background);
}

ImageDifference compareImages(const ui::Image& actual, const ui::Image& expected, int tolerance) {
    ImageDifference result;
    result.sameSize =
        actual.pixelWidth() == expected.pixelWidth() && actual.pixelHeight() == expected.pixelHeight();
    // With different sizes no pixel is read and both counts stay 0, so callers must look at
    // sameSize before trusting them.
    if (!result.sameSize) return result;
    for (int y = 0; y < actual.pixelHeight(); ++y) {
        for (int x = 0; x < actual.pixelWidth(); ++x) {
            const auto a = premultiplied(actual.pixel(x, y)), e = premultiplied(expected.pixel(x, y));
            int largest = 0;
            for (int i = 0; i < 4; ++i) largest = std::max(largest, std::abs(a[i] - e[i]));
            result.largestDifference = std::max(result.largestDifference, largest);
            // A pixel counts once however many channels are off. With a tolerance of 8, a
            // difference of 8 passes and 9 counts.
            if (largest > tolerance) ++result.differingPixels;
        }
    }
    return result;
}

::testing::AssertionResult matchesReferenceImage(const ui::Image& actual, const std::string& referencePath,
                                                 int tolerance, int allowedPixels) {
    // Only the exact value "1" rewrites; "true" or "0" still compares.
    if (const char* update = std::getenv("TARVO_UPDATE_REFERENCE_IMAGES");
        update && std::string(update) == "1") {
        if (!actual.writePNG(referencePath))
            return ::testing::AssertionFailure() << "cannot write " << referencePath;
        return ::testing::AssertionSuccess() << "reference rewritten";
    }
    const auto expected = ui::Image::fromFile(referencePath, actual.scale());
    // Only the file name of the reference is kept, and the folder is the current one:
    // refs/button.png gives button.actual.png where the test runs.
    const std::string actualPath = (std::filesystem::current_path() /
                                    (std::filesystem::path(referencePath).stem().string() + ".actual.png"))
                                       .string();
    if (!expected) {
        // A missing reference is a failure, not a reason to create one. The rendering is still
        // written so that it can be looked at.
        actual.writePNG(actualPath);
        return ::testing::AssertionFailure()
               << "no reference image at " << referencePath << "; rendering written to " << actualPath;
    }
    const ImageDifference difference = compareImages(actual, *expected, tolerance);
    // The allowance for pixels does not excuse a different size.
    if (difference.sameSize && difference.differingPixels <= allowedPixels)
        return ::testing::AssertionSuccess();
    actual.writePNG(actualPath);
    auto failure = ::testing::AssertionFailure();
    if (!difference.sameSize) {
        failure << "size " << actual.pixelWidth() << "x" << actual.pixelHeight()
                << " differs from the reference's " << expected->pixelWidth() << "x"
                << expected->pixelHeight();
    } else {
        failure << difference.differingPixels << " pixels differ by more than " << tolerance << " (largest "
                << difference.largestDifference << ")";
    }
    return failure << "; rendering written to " << actualPath;
}

}  // namespace tarvo::testing
