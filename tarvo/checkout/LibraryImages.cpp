#include "tarvo/checkout/LibraryImages.h"

#include <filesystem>
#include <mutex>
#include <string>
#include <system_error>

#include "tarvo/platform/foundation/Bundle.h"
#include "tarvo/platform/foundation/Log.h"

namespace tarvo {

namespace {

// What keeps `bundle` from serving the images; empty when nothing does.
std::string missingLibraryImages(const foundation::Bundle& bundle) {
    std::error_code ec;
    if (!std::filesystem::is_directory(bundle.bundlePath(), ec)) return "no such folder";
    const auto list = bundle.contents("images", "txt");
    if (!list) return "no images.txt, the list of the library's images, in it";
    int listed = 0;
    int missing = 0;
    std::string firstMissing;
    const std::string text(list->begin(), list->end());
    for (std::size_t from = 0; from < text.size();) {
        std::size_t end = text.find('\n', from);
        if (end == std::string::npos) end = text.size();
        const std::string name = text.substr(from, end - from);
        from = end + 1;
        if (name.empty()) continue;
        ++listed;
        if (bundle.path(name, "")) continue;
        if (missing++ == 0) firstMissing = name;
    }
    if (listed == 0) return "its images.txt lists no image";
    if (missing == 0) return "";
    return std::to_string(missing) + " of the " + std::to_string(listed) + " images it lists are missing, " +
           firstMissing + " first";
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
