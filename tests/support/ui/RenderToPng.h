#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

#include "tarvo/platform/ui/Color.h"
#include "tarvo/platform/ui/Image.h"
#include "tarvo/platform/ui/View.h"

namespace tarvo::testing {

// The view tree as the screen would show it, over an opaque background (white by default).
std::shared_ptr<ui::Image> renderView(ui::View& view, double scale = 2,
                                      std::optional<ui::Color> background = ui::Color::whiteColor());
bool renderToPNG(ui::View& view, const std::string& path, double scale = 2,
                 std::optional<ui::Color> background = ui::Color::whiteColor());

struct ImageDifference {
    bool sameSize = false;
    int differingPixels = 0;    // pixels with a channel off by more than the tolerance
    int largestDifference = 0;  // 0...255 over all channels and pixels
};
ImageDifference compareImages(const ui::Image& actual, const ui::Image& expected, int tolerance);

// Compares `actual` with the PNG at `referencePath`: every channel within `tolerance` (0...255), except
// for at most `allowedPixels` pixels. On a mismatch the rendering is written beside the test as
// "<reference name>.actual.png". With TARVO_UPDATE_REFERENCE_IMAGES=1 in the environment the reference
// is (re)written instead and the check passes.
::testing::AssertionResult matchesReferenceImage(const ui::Image& actual, const std::string& referencePath,
                                                 int tolerance = 8, int allowedPixels = 0);

}  // namespace tarvo::testing
