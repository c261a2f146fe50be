#include "tarvo/platform/ui/ImageBuffer.h"

#include <algorithm>
#include <vector>

namespace tarvo::ui {

namespace {

bool usable(const ImageBuffer& b) {
    return b.data && b.width > 0 && b.height > 0 && b.rowBytes >= static_cast<std::size_t>(b.width) * 4;
}

bool sameSize(const ImageBuffer& a, const ImageBuffer& b) {
    return a.width == b.width && a.height == b.height;
}

}  // namespace

bool boxConvolveARGB8888(const ImageBuffer& source, const ImageBuffer& destination, int kernelWidth,
                         int kernelHeight) {
    if (!usable(source) || !usable(destination) || !sameSize(source, destination) ||
        source.data == destination.data)
        return false;
    if (kernelWidth < 1 || kernelHeight < 1 || kernelWidth % 2 == 0 || kernelHeight % 2 == 0) return false;
    const int w = source.width, h = source.height;
    const int rx = kernelWidth / 2, ry = kernelHeight / 2;
    const std::size_t rowValues = static_cast<std::size_t>(w) * 4;

    // Horizontal sums of every row, kept whole (no rounding until the end).
    std::vector<std::uint32_t> rows(rowValues * static_cast<std::size_t>(h));
    for (int y = 0; y < h; ++y) {
        const std::uint8_t* in = source.data + static_cast<std::size_t>(y) * source.rowBytes;
        std::uint32_t* out = rows.data() + static_cast<std::size_t>(y) * rowValues;
        std::uint32_t sum[4] = {0, 0, 0, 0};
        for (int k = -rx; k <= rx; ++k) {
            const std::uint8_t* p = in + std::clamp(k, 0, w - 1) * 4;
            for (int c = 0; c < 4; ++c) sum[c] += p[c];
        }
        for (int x = 0; x < w; ++x) {
            for (int c = 0; c < 4; ++c) out[x * 4 + c] = sum[c];
            const std::uint8_t* enter = in + std::min(x + rx + 1, w - 1) * 4;
            const std::uint8_t* leave = in + std::max(x - rx, 0) * 4;
            for (int c = 0; c < 4; ++c) sum[c] = sum[c] + enter[c] - leave[c];
        }
    }

    // Vertical running sums over those rows, one accumulator per column and channel.
    const std::uint64_t area =
        static_cast<std::uint64_t>(kernelWidth) * static_cast<std::uint64_t>(kernelHeight);
    std::vector<std::uint64_t> sums(rowValues, 0);
    const auto row = [&](int y) {
        return rows.data() + static_cast<std::size_t>(std::clamp(y, 0, h - 1)) * rowValues;
    };
    for (int k = -ry; k <= ry; ++k) {
        const std::uint32_t* r = row(k);
        for (std::size_t i = 0; i < rowValues; ++i) sums[i] += r[i];
    }
    for (int y = 0; y < h; ++y) {
        std::uint8_t* out = destination.data + static_cast<std::size_t>(y) * destination.rowBytes;
        for (std::size_t i = 0; i < rowValues; ++i)
            out[i] = static_cast<std::uint8_t>((sums[i] + area / 2) / area);
        const std::uint32_t* enter = row(y + ry + 1);
        const std::uint32_t* leave = row(y - ry);
        for (std::size_t i = 0; i < rowValues; ++i) sums[i] = sums[i] + enter[i] - leave[i];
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
            const std::int32_t p[4] = {in[0], in[1], in[2], in[3]};
            for (int j = 0; j < 4; ++j) {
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
