/*
 * Box-averages or recolours four-byte pixels in buffers the caller owns. Both entry points check
 * their arguments first and return false before writing anything. The box average picks an
 * accumulator width from the kernel area; boxPass then keeps one running sum per column value,
 * slides a second set of sums along each row, and has Divider round each result. The matrix
 * product handles one pixel at a time and needs no working memory.
 */
#include "tarvo/platform/ui/ImageBuffer.h"

#include <algorithm>
#include <vector>

namespace tarvo::ui {

namespace {

// Rows may be padded, so rowBytes can exceed width * 4. Positive sizes also keep the h - 1 and w -
// 1 clamps in boxPass valid.
bool usable(const ImageBuffer& b) {
    return b.data && b.width > 0 && b.height > 0 && b.rowBytes >= static_cast<std::size_t>(b.width) * 4;
}

bool sameSize(const ImageBuffer& a, const ImageBuffer& b) {
    return a.width == b.width && a.height == b.height;
}

// Rounded n / d without a hardware division per value. For the usual kernels a multiply by a 40-bit
// reciprocal and a shift is exact (n * d stays below 2 to the 40th); larger ones take a reciprocal guess
// and an exact correction.
struct Divider {
    explicit Divider(std::uint64_t d)
        : divisor(d),
          half(d / 2),
          reciprocal(((std::uint64_t{1} << 40) + d - 1) / d),
          inverse(1.0 / static_cast<double>(d)),
          exactShift((255 * d + d) < (std::uint64_t{1} << 40) / d) {}
    std::uint8_t operator()(std::uint64_t sum) const {
        // Adding half first makes the division round to nearest: with d = 9, a sum of 13 gives 17
        // / 9 = 1 and a sum of 14 gives 18 / 9 = 2.
        const std::uint64_t n = sum + half;
        if (exactShift) return static_cast<std::uint8_t>((n * reciprocal) >> 40);
        auto q = static_cast<std::uint64_t>(static_cast<double>(n) * inverse);
        if (q * divisor > n) {
            --q;
        } else if ((q + 1) * divisor <= n) {
            ++q;
        }
        return static_cast<std::uint8_t>(q);
    }
    std::uint64_t divisor, half, reciprocal;
    double inverse;
    bool exactShift;
};

// Columns first: running sums down the image, one per column and channel; then, row by row, running
// sums of those across the row. Two row-sized buffers, whatever the image and the kernel.
template <typename Sum>
void boxPass(const ImageBuffer& source, const ImageBuffer& destination, int rx, int ry, std::uint64_t area) {
    const int w = source.width, h = source.height;
    const std::size_t rowValues = static_cast<std::size_t>(w) * 4;
    const auto row = [&](int y) {
        return source.data + static_cast<std::size_t>(std::clamp(y, 0, h - 1)) * source.rowBytes;
    };
    std::vector<Sum> columns(rowValues, 0);
    // Seeds the window for row 0. Clamping counts the border row once more for each row above the
    // image: with ry = 1 and h > 1, row 0 enters twice and row 1 once.
    for (int k = -ry; k <= ry; ++k) {
        const std::uint8_t* r = row(k);
        for (std::size_t i = 0; i < rowValues; ++i) columns[i] += r[i];
    }
    const Divider divide(area);
    for (int y = 0; y < h; ++y) {
        std::uint8_t* out = destination.data + static_cast<std::size_t>(y) * destination.rowBytes;
        Sum sum[4] = {0, 0, 0, 0};
        for (int k = -rx; k <= rx; ++k) {
            const Sum* p = columns.data() + static_cast<std::size_t>(std::clamp(k, 0, w - 1)) * 4;
            for (int c = 0; c < 4; ++c) sum[c] += p[c];
        }
        for (int x = 0; x < w; ++x) {
            for (int c = 0; c < 4; ++c) out[x * 4 + c] = divide(sum[c]);
            // With rx = 1 and w = 3, moving on from x = 0 adds column 2 and drops column 0, which
            // had stood in for column -1.
            const Sum* enter = columns.data() + static_cast<std::size_t>(std::min(x + rx + 1, w - 1)) * 4;
            const Sum* leave = columns.data() + static_cast<std::size_t>(std::max(x - rx, 0)) * 4;
            for (int c = 0; c < 4; ++c) sum[c] = sum[c] + enter[c] - leave[c];
        }
        // Row y - ry is read again after output row y has been written, so the source cannot
        // double as the destination.
        const std::uint8_t* enter = row(y + ry + 1);
        const std::uint8_t* leave = row(y - ry);
        for (std::size_t i = 0; i < rowValues; ++i) columns[i] = columns[i] + enter[i] - leave[i];
    }
}

}  // namespace

bool boxConvolveARGB8888(const ImageBuffer& source, const ImageBuffer& destination, int kernelWidth,
                         int kernelHeight) {
    if (!usable(source) || !usable(destination) || !sameSize(source, destination) ||
        source.data == destination.data)
        return false;
    if (kernelWidth < 1 || kernelHeight < 1 || kernelWidth % 2 == 0 || kernelHeight % 2 == 0) return false;
    const std::uint64_t area =
        static_cast<std::uint64_t>(kernelWidth) * static_cast<std::uint64_t>(kernelHeight);
    // A window sum reaches at most 255 * area, which fits 32 bits for areas below 2 to the 24th;
    // larger kernels need 64-bit sums.
    if (area * 255 + area < (std::uint64_t{1} << 32)) {
        boxPass<std::uint32_t>(source, destination, kernelWidth / 2, kernelHeight / 2, area);
    } else {
        boxPass<std::uint64_t>(source, destination, kernelWidth / 2, kernelHeight / 2, area);
    }
    return true;
}

bool matrixMultiplyARGB8888(const ImageBuffer& source, const ImageBuffer& destination,
                            const std::int16_t matrix[16], std::int32_t divisor) {
    if (!usable(source) || !usable(destination) || !sameSize(source, destination) || !matrix || divisor < 1)
        return false;
    for (int y = 0; y < source.height; ++y) {
        const std::uint8_t* in = source.data + static_cast<std::size_t>(y) * source.rowBytes;
        std::uint8_t* out = destination.data + static_cast<std::size_t>(y) * destination.rowBytes;
        for (int x = 0; x < source.width; ++x, in += 4, out += 4) {
            // All four channels are copied before any is written, which lets source and
            // destination be the same buffer.
            const std::int32_t p[4] = {in[0], in[1], in[2], in[3]};
            for (int j = 0; j < 4; ++j) {
                // Four products of at most 255 * 32768 in magnitude stay near 33.4 million, well
                // within 32 bits.
                std::int32_t sum = 0;
                for (int i = 0; i < 4; ++i) sum += p[i] * matrix[4 * i + j];
                // Rounded to nearest; negative results clamp to 0 anyway.
                const std::int32_t value = sum >= 0 ? (sum + divisor / 2) / divisor : 0;
                out[j] = static_cast<std::uint8_t>(std::min(value, 255));
            }
        }
    }
    return true;
}

}  // namespace tarvo::ui
