/*
 * Checks box convolution and matrix multiplication on raw four-channel byte buffers, then drawing
 * clipped to an image mask. The buffer tests fill a small pixel array, pass a view of it to the
 * function under test and compare the output bytes exactly; for the convolution the expected bytes
 * come from a slow direct sum. The mask test draws its mask in one image context, applies it in
 * another and reads single pixels back.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <vector>

#include "DrawingTestSupport.h"
#include "tarvo/platform/ui/GraphicsContext.h"
#include "tarvo/platform/ui/ImageBuffer.h"
#include "tarvo/platform/ui/ImageContext.h"

namespace tarvo::ui {
namespace {

// Rows are packed without padding, so the stride is width * 4 and at() indexes the same bytes.
// buffer() passes a pointer into the vector, so the Pixels must outlive its use; the tests call it
// afresh for each operation because assigning to bytes can move the storage.
struct Pixels {
    int width, height;
    std::vector<std::uint8_t> bytes;
    Pixels(int w, int h) : width(w), height(h), bytes(static_cast<std::size_t>(w * h * 4)) {}
    ImageBuffer buffer() { return {bytes.data(), width, height, static_cast<std::size_t>(width) * 4}; }
    std::uint8_t at(int x, int y, int c) const {
        return bytes[static_cast<std::size_t>((y * width + x) * 4 + c)];
    }
};

// The d x d average with edge extension, the slow way.
Pixels bruteForceBox(const Pixels& in, int d) {
    Pixels out(in.width, in.height);
    // An odd d gives 2 * r + 1 = d samples each way. An even d would sum (d + 1) * (d + 1) samples
    // but divide by d * d, so callers must pass odd sizes.
    const int r = d / 2;
    for (int y = 0; y < in.height; ++y)
        for (int x = 0; x < in.width; ++x)
            for (int c = 0; c < 4; ++c) {
                long sum = 0;
                for (int dy = -r; dy <= r; ++dy)
                    for (int dx = -r; dx <= r; ++dx)
                        sum += in.at(std::clamp(x + dx, 0, in.width - 1),
                                     std::clamp(y + dy, 0, in.height - 1), c);
                // Adding half the divisor rounds to nearest: for d = 3 a sum of 14 gives (14 + 4)
                // / 9 = 2, where plain division would give 1.
                out.bytes[static_cast<std::size_t>((y * in.width + x) * 4 + c)] =
                    static_cast<std::uint8_t>((sum + d * d / 2) / (d * d));
            }
    return out;
}

TEST(ImageBufferTest, BoxConvolutionMatchesTheDirectSumWithEdgeExtension) {
    std::mt19937 random(7);
    for (auto [w, h] : std::vector<std::pair<int, int>>{{1, 1}, {5, 4}, {17, 9}}) {
        Pixels in(w, h);
        for (auto& b : in.bytes) b = static_cast<std::uint8_t>(random());
        // Box 21 is larger than all three images, so its window can run past opposite edges at
        // once and leans heavily on the edge extension.
        for (int d : {1, 3, 5, 7, 21}) {
            Pixels out(w, h);
            ASSERT_TRUE(boxConvolveARGB8888(in.buffer(), out.buffer(), d, d));
            EXPECT_EQ(out.bytes, bruteForceBox(in, d).bytes) << w << "x" << h << " box " << d;
        }
    }
}

TEST(ImageBufferTest, BoxConvolutionRefusesEvenKernelsAndMismatchedBuffers) {
    Pixels a(4, 4), b(4, 4), c(3, 4);
    EXPECT_FALSE(boxConvolveARGB8888(a.buffer(), b.buffer(), 2, 3));
    EXPECT_FALSE(boxConvolveARGB8888(a.buffer(), b.buffer(), 0, 0));
    EXPECT_FALSE(boxConvolveARGB8888(a.buffer(), c.buffer(), 3, 3));
    // Source and destination are the same memory. The convolution refuses that, while the matrix
    // multiplication below accepts it.
    EXPECT_FALSE(boxConvolveARGB8888(a.buffer(), a.buffer(), 3, 3));
    EXPECT_FALSE(boxConvolveARGB8888(ImageBuffer{}, b.buffer(), 3, 3));
}

TEST(ImageBufferTest, MatrixMultiplyRowVectorTimesMatrixOverDivisor) {
    Pixels in(2, 1);
    in.bytes = {10, 20, 30, 255, 200, 100, 50, 128};
    const std::int16_t identity[16] = {256, 0, 0, 0, 0, 256, 0, 0, 0, 0, 256, 0, 0, 0, 0, 256};
    Pixels out(2, 1);
    ASSERT_TRUE(matrixMultiplyARGB8888(in.buffer(), out.buffer(), identity, 256));
    EXPECT_EQ(out.bytes, in.bytes);
    // Channel 0 takes the sum of all three colour channels; channel 1 goes negative and clamps; channel 2
    // doubles and clamps; channel 3 stays.
    const std::int16_t mixing[16] = {1, 0, 0, 0, 1, -5, 0, 0, 1, 0, 2, 0, 0, 0, 0, 1};
    // Entry [i * 4 + j] weighs input channel i into output channel j. For the first pixel that
    // gives 10 + 20 + 30 = 60, 20 * -5 = -100 clamped to 0, 30 * 2 = 60, and 255.
    ASSERT_TRUE(matrixMultiplyARGB8888(in.buffer(), out.buffer(), mixing, 1));
    EXPECT_EQ(out.bytes, (std::vector<std::uint8_t>{60, 0, 60, 255, 255, 0, 100, 128}));
    // Rounded division, in place.
    const std::int16_t third[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 3};
    // This overwrites the input, so it has to come after the checks that read the original bytes.
    // 20 / 3 rounds up to 7 and 10 / 3 down to 3; the last channel is 255 * 3 / 3 = 255.
    ASSERT_TRUE(matrixMultiplyARGB8888(in.buffer(), in.buffer(), third, 3));
    EXPECT_EQ(in.bytes, (std::vector<std::uint8_t>{3, 7, 10, 255, 67, 33, 17, 128}));
    EXPECT_FALSE(matrixMultiplyARGB8888(in.buffer(), out.buffer(), third, 0));
}

TEST(GraphicsContextMaskTest, DrawingIsLimitedToTheMaskUntilRestore) {
    // The mask: opaque on its left half, clear on the right.
    ImageContext maskContext({10, 10}, false, 1);
    maskContext.context().setFillColor(Color::blackColor());
    maskContext.context().fillRect({0, 0, 5, 10});
    const auto mask = maskContext.image();

    ImageContext image({30, 20}, false, 1);
    GraphicsContext& g = image.context();
    g.setFillColor(Color::whiteColor());
    g.fillRect({0, 0, 30, 20});
    g.save();
    g.clipToMask({10, 0, 20, 20}, *mask);  // stretched: opaque over x 10...20
    g.setFillColor(Color::redColor());
    g.fillRect({0, 0, 30, 20});
    g.restore();
    g.setFillColor(Color::rgba(0, 0, 1, 1));
    g.fillRect({0, 19, 30, 1});  // after the restore: no mask
    const auto result = image.image();
    testing::expectColor(result->pixel(5, 5), Color::whiteColor());  // outside the rectangle
    testing::expectColor(result->pixel(12, 5), Color::redColor());
    testing::expectColor(result->pixel(17, 10), Color::redColor());
    testing::expectColor(result->pixel(25, 5), Color::whiteColor());  // the mask's clear half
    // Both points lie where the mask blocked the red fill, so blue here proves that restore()
    // dropped the mask.
    testing::expectColor(result->pixel(2, 19), Color::rgba(0, 0, 1, 1));
    testing::expectColor(result->pixel(25, 19), Color::rgba(0, 0, 1, 1));

    // A mask without pixels lets nothing through.
    ImageContext other({4, 4}, false, 1);
    other.context().save();
    other.context().clipToMask({0, 0, 4, 4}, Image(nullptr, 1));
    other.context().setFillColor(Color::redColor());
    other.context().fillRect({0, 0, 4, 4});
    other.context().restore();
    testing::expectColor(other.image()->pixel(1, 1), Color::clearColor());
}

}  // namespace
}  // namespace tarvo::ui
