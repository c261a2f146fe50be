#include "tarvo/platform/foundation/Paths.h"

#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string_view>

#include "tarvo/platform/foundation/Log.h"

namespace tarvo::foundation {

namespace {

std::string env(const char* name) {
    const char* value = std::getenv(name);
    return value && *value ? value : "";
}

std::string homeDirectory() {
    std::string home = env("HOME");
    if (!home.empty()) return home;
    if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_dir) return pw->pw_dir;
    // No home at all: never a shared folder such as /tmp, where anyone could have made our folders
    // first. The root folder is writable by root only, so an ordinary user simply stores nothing.
    return "";
}

std::string octal(mode_t mode) {
    char text[8];
    std::snprintf(text, sizeof text, "%04o", static_cast<unsigned>(mode & 07777));
    return text;
}

}  // namespace

std::string dataDirectory() {
    if (auto v = env("TARVO_HOME"); !v.empty()) return v;
    if (auto v = env("XDG_DATA_HOME"); !v.empty()) return v + "/tarvo";
    return homeDirectory() + "/.local/share/tarvo";
}

std::string cachesDirectory() {
    if (auto v = env("TARVO_CACHE"); !v.empty()) return v;
    if (auto v = env("XDG_CACHE_HOME"); !v.empty()) return v + "/tarvo";
    return homeDirectory() + "/.cache/tarvo";
}

std::string privateDirectoryProblem(int folder, const std::string& path) {
    struct stat info {};
    if (::fstat(folder, &info) != 0) return "Folder refused: " + path + ": " + std::strerror(errno);
    if (!S_ISDIR(info.st_mode)) return "Folder refused: " + path + " is not a folder";
    // Card tokens and the texts shown to the payer live in here: a folder another user made (planted in
    // advance, or reached through their link) is theirs to fill.
    if (info.st_uid != ::geteuid())
        return "Folder refused: " + path + " belongs to another user (uid " + std::to_string(info.st_uid) +
               ", this process runs as uid " + std::to_string(::geteuid()) +
               "); fix: remove it, or use a folder of your own";
    // Whoever can write the folder can delete our files, or put theirs (or a link) in their place.
    if (info.st_mode & (S_IWGRP | S_IWOTH))
        return "Folder refused: " + path + ": group or others can write it (mode " + octal(info.st_mode) +
               "), so another user could replace its files; fix: chmod 700 " + path;
    return "";
}

FileDescriptor openPrivateDirectory(const std::string& path, bool create) {
    namespace fs = std::filesystem;
    if (path.empty()) return {};
    FileDescriptor folder(::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!folder.isOpen() && errno == ENOENT) {
        if (!create) return {};
        std::error_code ec;
        fs::create_directories(path, ec);
        if (!ec) fs::permissions(path, fs::perms::owner_all, fs::perm_options::replace, ec);
        if (ec) {
            log("Folder refused: cannot create " + path + ": " + ec.message());
            return {};
        }
        folder = FileDescriptor(::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    }
    if (!folder.isOpen()) {
        log("Folder refused: " + path + ": " + std::strerror(errno));
        return {};
    }
    if (const std::string problem = privateDirectoryProblem(folder.get(), path); !problem.empty()) {
        log(problem);
        return {};
    }
    return folder;
}

std::vector<std::string> folderEntryNames(int folder) {
    std::vector<std::string> names;
    // The listing owns (and closes) a descriptor of its own, so the caller's stays open.
    FileDescriptor copy(::dup(folder));
    if (!copy.isOpen()) return names;
    DIR* listing = ::fdopendir(copy.get());
    if (!listing) return names;
    copy.release();
    ::rewinddir(listing);
    while (const dirent* entry = ::readdir(listing)) {
        const std::string_view name = entry->d_name;
        if (name != "." && name != "..") names.emplace_back(name);
    }
    ::closedir(listing);
    std::sort(names.begin(), names.end());
    return names;
}

bool ensureDirectory(const std::string& path) {
    return openPrivateDirectory(path, /*create=*/true).isOpen();
}

}  // namespace tarvo::foundation
