/*
 * Finds resource files by name in a folder and reads them whole. library() and main() each choose
 * their folder on first use and keep it for the life of the process. Without an open folder,
 * contents() goes through path(); with one, it walks down from that descriptor and leaves path_
 * out of it. Either way readRegularFile() decides on the opened file itself.
 */
#include "tarvo/platform/foundation/Bundle.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "tarvo/platform/foundation/Paths.h"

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

// Tells whether the running program lies under the build tree. Both paths are resolved first, then
// compared component by component, so with a root of /a/build the program /a/build2/x does not
// match. An empty tree is refused up front, because a root without components would be a prefix of
// everything.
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

// Everything the open file `fd` holds, when it is a regular file. Files are opened non-blocking, so a FIFO
// in a file's place cannot hang the reader; it is then refused here.
std::optional<Data> readRegularFile(int fd) {
    struct stat info {};
    if (fd < 0 || ::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) return std::nullopt;
    Data data;
    // The size only sets the first reservation; the loop reads until end of file, so a file that
    // grows or shrinks meanwhile does not upset the result's length.
    data.reserve(static_cast<std::size_t>(info.st_size));
    std::uint8_t buffer[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return std::nullopt;
        if (n == 0) break;
        data.insert(data.end(), buffer, buffer + n);
    }
    return data;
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
        // The folder is not checked here; if it is missing, lookups in it return nullopt.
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
    // ".." is refused anywhere in the name, so "a..b" is turned down too.
    if (name.empty() || name.find("..") != std::string::npos) return std::nullopt;
    std::filesystem::path file = std::filesystem::path(path_) / (type.empty() ? name : name + "." + type);
    std::error_code ec;
    if (!std::filesystem::is_regular_file(file, ec)) return std::nullopt;
    return file.string();
}

std::optional<Data> Bundle::contents(const std::string& name, const std::string& type) const {
    if (name.empty() || name.find("..") != std::string::npos) return std::nullopt;
    if (!folder_) {
        const auto file = path(name, type);
        if (!file) return std::nullopt;
        const FileDescriptor fd(::open(file->c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
        return readRegularFile(fd.get());
    }
    if (!folder_->isOpen()) return std::nullopt;
    const std::string file = type.empty() ? name : name + "." + type;
    std::vector<std::string> components;
    // Splits at '/' and drops empty and "." parts: name "icons//./home" with type "png" becomes
    // "icons" and "home.png".
    for (std::size_t from = 0;;) {
        const std::size_t slash = file.find('/', from);
        std::string component = file.substr(from, slash - from);
        if (!component.empty() && component != ".") components.push_back(std::move(component));
        if (slash == std::string::npos) break;
        from = slash + 1;
    }
    if (components.empty()) return std::nullopt;
    FileDescriptor sub;
    int at = folder_->get();
    for (std::size_t i = 0; i + 1 < components.size(); ++i) {
        FileDescriptor next(
            ::openat(at, components[i].c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        if (!next.isOpen() || !privateDirectoryProblem(next.get(), components[i]).empty())
            return std::nullopt;
        // Move assignment swaps, so next now holds the previous subfolder, if there was one, and
        // closes it at the end of this pass; at must therefore be renewed at once. The descriptor
        // of folder_ is only borrowed and stays open.
        sub = std::move(next);
        at = sub.get();
    }
    const FileDescriptor fd(
        ::openat(at, components.back().c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOFOLLOW));
    return readRegularFile(fd.get());
}

}  // namespace tarvo::foundation
