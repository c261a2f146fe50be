#include "tarvo/platform/foundation/Bundle.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>

#ifndef TARVO_INSTALL_RESOURCE_DIR
#define TARVO_INSTALL_RESOURCE_DIR "/usr/local/share/tarvo/resources"
#endif
#ifndef TARVO_BUILD_RESOURCE_DIR
#define TARVO_BUILD_RESOURCE_DIR ""
#endif
#ifndef TARVO_BUILD_TREE_DIR
#define TARVO_BUILD_TREE_DIR ""
#endif

namespace tarvo::foundation {

namespace {

bool runsFromBuildTree() {
    const std::filesystem::path tree = TARVO_BUILD_TREE_DIR;
    if (tree.empty()) return false;
    std::error_code ec;
    const auto exe =
        std::filesystem::weakly_canonical(std::filesystem::read_symlink("/proc/self/exe", ec), ec);
    if (ec) return false;
    const auto root = std::filesystem::weakly_canonical(tree, ec);
    if (ec) return false;
    const auto [rootEnd, exeAt] = std::mismatch(root.begin(), root.end(), exe.begin(), exe.end());
    return rootEnd == root.end();
}

}  // namespace

const Bundle& Bundle::library() {
    static const Bundle bundle = [] {
        if (const char* env = std::getenv("TARVO_RESOURCES"); env && *env) return Bundle(env);
        // Only a program of the build tree itself (tests, tools) takes the freshly drawn resources there;
        // a host linking the installed library always gets the installed ones.
        std::error_code ec;
        if (std::string build = TARVO_BUILD_RESOURCE_DIR;
            !build.empty() && runsFromBuildTree() && std::filesystem::is_directory(build, ec))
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
