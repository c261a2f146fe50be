#include "tarvo/platform/foundation/Bundle.h"

#include <cstdlib>
#include <filesystem>
#include <string>

#ifndef TARVO_INSTALL_RESOURCE_DIR
#define TARVO_INSTALL_RESOURCE_DIR "/usr/local/share/tarvo/resources"
#endif
#ifndef TARVO_BUILD_RESOURCE_DIR
#define TARVO_BUILD_RESOURCE_DIR ""
#endif

namespace tarvo::foundation {

const Bundle& Bundle::library() {
    static const Bundle bundle = [] {
        if (const char* env = std::getenv("TARVO_RESOURCES"); env && *env) return Bundle(env);
        // A program run from the build tree finds the freshly drawn resources there.
        std::error_code ec;
        if (std::string build = TARVO_BUILD_RESOURCE_DIR;
            !build.empty() && std::filesystem::is_directory(build, ec))
            return Bundle(build);
        return Bundle(TARVO_INSTALL_RESOURCE_DIR);
    }();
    return bundle;
}

const Bundle& Bundle::main() {
    static const Bundle bundle = [] {
        std::error_code ec;
        const auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
        return Bundle(ec ? std::filesystem::current_path(ec).string() : exe.parent_path().string());
    }();
    return bundle;
}

std::optional<std::string> Bundle::path(const std::string& name, const std::string& type) const {
    if (name.empty() || name.find("..") != std::string::npos) return std::nullopt;
    std::filesystem::path file = std::filesystem::path(path_) / (type.empty() ? name : name + "." + type);
    std::error_code ec;
    if (!std::filesystem::is_regular_file(file, ec)) return std::nullopt;
    return file.string();
}

}  // namespace tarvo::foundation
