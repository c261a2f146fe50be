#include "tarvo/platform/foundation/Paths.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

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

bool ensureDirectory(const std::string& path) {
    namespace fs = std::filesystem;
    std::error_code ec;
    if (!fs::is_directory(path, ec)) {
        fs::create_directories(path, ec);
        if (ec) return false;
        fs::permissions(path, fs::perms::owner_all, fs::perm_options::replace, ec);
    }
    // Card tokens go in here: a folder another user made (planted in advance, or reached through
    // their symbolic link) would hand them our files.
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == ::geteuid();
}

}  // namespace tarvo::foundation
