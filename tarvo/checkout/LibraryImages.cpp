#include "tarvo/checkout/LibraryImages.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <filesystem>
#include <iterator>
#include <mutex>
#include <string>
#include <string_view>
#include <system_error>

#include "tarvo/platform/foundation/Bundle.h"
#include "tarvo/platform/foundation/Log.h"

namespace tarvo {

namespace {

// The CRC-32 of PNG chunks (ISO 3309, as zlib computes it).
std::uint32_t crc32(const unsigned char* bytes, std::size_t size) {
    static const auto table = [] {
        std::array<std::uint32_t, 256> t{};
        for (std::uint32_t n = 0; n < 256; ++n) {
            std::uint32_t c = n;
            for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[n] = c;
        }
        return t;
    }();
    std::uint32_t c = 0xFFFFFFFFu;
    for (std::size_t i = 0; i < size; ++i) c = table[(c ^ bytes[i]) & 0xFF] ^ (c >> 8);
    return c ^ 0xFFFFFFFFu;
}

std::uint32_t bigEndian(const unsigned char* bytes) {
    return std::uint32_t{bytes[0]} << 24 | std::uint32_t{bytes[1]} << 16 | std::uint32_t{bytes[2]} << 8 |
           bytes[3];
}

// Whether `png` is a whole PNG file as the decoder reads it: its signature, a header chunk first with a
// size, image data, an end chunk last, and every chunk whole with its checksum right. What the decoder
// would refuse before drawing a pixel (other bytes under the name, a file cut short, a damaged chunk) is
// caught without inflating the pixels: decoding every image at each scale would add several milliseconds
// to the first screen.
bool wholePng(const foundation::Data& png) {
    static constexpr unsigned char kSignature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    if (png.size() < sizeof kSignature ||
        !std::equal(std::begin(kSignature), std::end(kSignature), png.begin()))
        return false;
    bool header = false, data = false;
    for (std::size_t at = sizeof kSignature; at < png.size();) {
        if (png.size() - at < 12) return false;  // length, type and checksum
        const std::uint32_t length = bigEndian(&png[at]);
        if (length > png.size() - at - 12) return false;
        const std::string_view type(reinterpret_cast<const char*>(&png[at + 4]), 4);
        if (crc32(&png[at + 4], length + 4) != bigEndian(&png[at + 8 + length])) return false;
        if (!header) {
            if (type != "IHDR" || length != 13 || bigEndian(&png[at + 8]) == 0 ||
                bigEndian(&png[at + 12]) == 0)
                return false;
            header = true;
        }
        data = data || type == "IDAT";
        at += 12 + length;
        if (type == "IEND") return data && at == png.size();
    }
    return false;
}

// What keeps `bundle` from serving the images; empty when nothing does.
std::string missingLibraryImages(const foundation::Bundle& bundle) {
    std::error_code ec;
    if (!std::filesystem::is_directory(bundle.bundlePath(), ec)) return "no such folder";
    const auto files = libraryImageFiles();
    std::size_t missing = 0;
    std::string firstMissing;
    for (const std::string_view file : files) {
        if (const auto png = bundle.contents(std::string(file), ""); png && wholePng(*png)) continue;
        if (missing++ == 0) firstMissing = file;
    }
    if (missing == 0) return "";
    return std::to_string(missing) + " of the library's " + std::to_string(files.size()) +
           " images are missing or unreadable, " + firstMissing + " first";
}

}  // namespace

bool checkLibraryImages(const foundation::Bundle& bundle) {
    const std::string problem = missingLibraryImages(bundle);
    if (problem.empty()) return true;
    // Without the images the checkout still works, but draws no arrow, brand mark or icon: say so once.
    foundation::log(
        "Library images not found in " + bundle.bundlePath() + ": " + problem +
        "; fix: set TARVO_RESOURCES to the share/tarvo/resources folder of the installed library, "
        "or configure the library with CMAKE_INSTALL_PREFIX set to the prefix it is installed to");
    return false;
}

void checkLibraryImagesOnce() {
    static std::once_flag once;
    std::call_once(once, [] { checkLibraryImages(foundation::Bundle::library()); });
}

}  // namespace tarvo
