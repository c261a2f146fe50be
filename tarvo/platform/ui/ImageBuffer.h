#pragma once

#include <cstddef>
#include <cstdint>

namespace tarvo::ui {

// A view of 4-byte pixels (ARGB8888 or any other order of four 8-bit channels; the operations treat the
// channels in memory order) owned by someone else.
struct ImageBuffer {
    std::uint8_t* data = nullptr;
    int width = 0;
    int height = 0;
    std::size_t rowBytes = 0;
};

// A `kernelWidth` x `kernelHeight` box average of every channel, the image extended at its edges by its
// border pixels. Separable running sums: the cost does not grow with the kernel. Both sizes must be odd
// and positive, and the buffers distinct and of one size; false otherwise.
bool boxConvolveARGB8888(const ImageBuffer& source, const ImageBuffer& destination, int kernelWidth,
                         int kernelHeight);

// Each pixel as a row vector of its four channels times the 4 x 4 `matrix` (row i, column j at
// matrix[4 * i + j]), divided by `divisor` (rounded), clamped to 0...255; no bias. False for a divisor
// below 1 or mismatched buffers. The buffers may be the same.
bool matrixMultiplyARGB8888(const ImageBuffer& source, const ImageBuffer& destination,
                            const std::int16_t matrix[16], std::int32_t divisor);

}  // namespace tarvo::ui
