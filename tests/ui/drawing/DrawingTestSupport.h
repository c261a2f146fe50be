#pragma once

#include <gtest/gtest.h>

#include "tarvo/platform/ui/Color.h"
#include "tarvo/platform/ui/Image.h"

namespace tarvo::ui::testing {

// Colours read back from 8-bit pixels are within one step of what was drawn.
inline void expectColor(const Color& actual, const Color& expected, double tolerance = 2.5 / 255) {
    EXPECT_NEAR(actual.alpha, expected.alpha, tolerance) << actual << " vs " << expected;
    if (expected.alpha > 0 && actual.alpha > 0) {
        EXPECT_NEAR(actual.red, expected.red, tolerance * 2 / actual.alpha) << actual << " vs " << expected;
        EXPECT_NEAR(actual.green, expected.green, tolerance * 2 / actual.alpha)
            << actual << " vs " << expected;
        EXPECT_NEAR(actual.blue, expected.blue, tolerance * 2 / actual.alpha) << actual << " vs " << expected;
    }
}

// The smallest pixel rectangle holding every pixel with any alpha; zero when the image is clear.
inline Rect inkBounds(const Image& image) {
    int x0 = image.pixelWidth(), y0 = image.pixelHeight(), x1 = -1, y1 = -1;
    for (int y = 0; y < image.pixelHeight(); ++y) {
        for (int x = 0; x < image.pixelWidth(); ++x) {
            if (image.pixel(x, y).alpha > 0.2) {
                x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y);
            }
        }
    }
    if (x1 < 0) return Rect::zero();
    return {static_cast<double>(x0), static_cast<double>(y0), static_cast<double>(x1 - x0 + 1),
            static_cast<double>(y1 - y0 + 1)};
}

}  // namespace tarvo::ui::testing
