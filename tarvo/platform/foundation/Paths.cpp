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
#include <optional>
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

namespace {

// A folder the walk has reached and passed through, with its path once every link is resolved.
struct Reached {
    FileDescriptor folder;  // O_PATH: good for fstat and as the base of *at calls
    std::string path;
    std::string problem;  // why nothing beneath it can be trusted; empty when nothing
    bool made = false;    // by this call
};

std::string below(const std::string& folder, const std::string& name) {
    return folder == "/" ? "/" + name : folder + "/" + name;
}

// Why a folder on the way (at `where`) would let someone other than us or root change what the path
// leads to: it is theirs, or others may write it and nothing (the sticky bit) stops them from removing or
// renaming our entries in it.
std::string wayProblem(const struct stat& info, const std::string& where, const std::string& path) {
    if (info.st_uid != ::geteuid() && info.st_uid != 0)
        return "Folder refused: " + path + ": " + where + " on its way belongs to another user (uid " +
               std::to_string(info.st_uid) + ", this process runs as uid " + std::to_string(::geteuid()) +
               "), who could put a folder or a link of theirs in its place; fix: use a folder whose parents "
               "all belong to you or to root";
    if ((info.st_mode & (S_IWGRP | S_IWOTH)) && !(info.st_mode & S_ISVTX))
        return "Folder refused: " + path + ": group or others can write " + where +
               " on its way and it has no sticky bit (mode " + octal(info.st_mode) +
               "), so another user could put a folder or a link of theirs in its place; fix: chmod go-w " +
               where;
    return "";
}

std::vector<std::string> components(const std::string& path) {
    std::vector<std::string> parts;
    for (std::size_t from = 0; from <= path.size();) {
        std::size_t slash = path.find('/', from);
        if (slash == std::string::npos) slash = path.size();
        if (slash > from) {
            std::string part = path.substr(from, slash - from);
            if (part != ".") parts.push_back(std::move(part));
        }
        from = slash + 1;
    }
    return parts;
}

std::optional<std::string> linkTarget(int link, std::size_t sizeHint) {
    std::string target(std::max<std::size_t>(sizeHint, 64) + 1, '\0');
    for (;;) {
        const ssize_t n = ::readlinkat(link, "", target.data(), target.size());
        if (n < 0) return std::nullopt;
        if (static_cast<std::size_t>(n) < target.size()) {
            target.resize(static_cast<std::size_t>(n));
            return target;
        }
        target.resize(target.size() * 2);
    }
}

}  // namespace

PrivateDirectory findPrivateDirectory(const std::string& path, bool create) {
    // Links are resolved one step at a time from the root, the kernel's way, and every folder and link met
    // is checked before anything beneath it is used; what comes back is the folder itself, already open,
    // so nothing can be swapped between the check and the use.
    constexpr int kMaxLinks = 40;
    const auto refused = [](std::string problem) { return PrivateDirectory{{}, std::move(problem)}; };
    if (path.empty()) return {};
    std::string absolute = path;
    if (absolute.front() != '/') {
        std::error_code ec;
        const auto here = std::filesystem::current_path(ec);
        if (ec) return refused("Folder refused: " + path + ": " + ec.message());
        absolute = here.string() + "/" + path;
    }
    const std::vector<std::string> parts = components(absolute);
    std::vector<std::string> pending(parts.rbegin(), parts.rend());  // next component at the back
    std::vector<Reached> way;
    const auto reach = [&](FileDescriptor folder, std::string where, bool made) -> std::string {
        struct stat info {};
        if (::fstat(folder.get(), &info) != 0) return "Folder refused: " + path + ": " + std::strerror(errno);
        std::string problem = wayProblem(info, where, path);
        way.push_back({std::move(folder), std::move(where), std::move(problem), made});
        return "";
    };
    if (auto problem = reach(FileDescriptor(::open("/", O_PATH | O_DIRECTORY | O_CLOEXEC)), "/", false);
        !problem.empty())
        return refused(problem);
    int links = 0;
    while (!pending.empty()) {
        const std::string name = std::move(pending.back());
        pending.pop_back();
        if (name == "..") {
            if (way.size() > 1) way.pop_back();
            continue;
        }
        const Reached& parent = way.back();
        if (!parent.problem.empty()) return refused(parent.problem);
        const std::string where = below(parent.path, name);
        bool madeHere = false;
        FileDescriptor entry(::openat(parent.folder.get(), name.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
        if (!entry.isOpen() && errno == ENOENT) {
            if (!create) return {};
            if (::mkdirat(parent.folder.get(), name.c_str(), 0700) == 0) {
                madeHere = true;
            } else if (errno != EEXIST) {
                return refused("Folder refused: cannot create " + path + ": " + std::strerror(errno));
            }
            entry =
                FileDescriptor(::openat(parent.folder.get(), name.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
        }
        struct stat info {};
        if (!entry.isOpen() || ::fstat(entry.get(), &info) != 0)
            return refused("Folder refused: " + path + ": " + std::strerror(errno));
        if (S_ISLNK(info.st_mode)) {
            // Whoever owns a link chooses where it leads.
            if (info.st_uid != ::geteuid() && info.st_uid != 0)
                return refused("Folder refused: " + path + ": " + where +
                               " on its way is a link of another user (uid " + std::to_string(info.st_uid) +
                               "), who chooses where it leads; fix: remove it, or use a folder of your own");
            const auto target = linkTarget(entry.get(), static_cast<std::size_t>(info.st_size));
            if (!target)
                return refused("Folder refused: " + path + ": " + where + ": " + std::strerror(errno));
            if (++links > kMaxLinks || target->empty())
                return refused("Folder refused: " + path + ": " + where + ": " +
                               (target->empty() ? "an empty link" : "too many links on its way (a loop?)") +
                               "; fix: correct or remove the link");
            if (target->front() == '/') way.resize(1);
            const std::vector<std::string> next = components(*target);
            pending.insert(pending.end(), next.rbegin(), next.rend());
            continue;
        }
        if (!S_ISDIR(info.st_mode)) return refused("Folder refused: " + path + ": " + std::strerror(ENOTDIR));
        if (auto problem = reach(std::move(entry), where, madeHere); !problem.empty())
            return refused(problem);
    }
    // The folder itself, open for reading its entries; it must be ours and no one else's to write.
    FileDescriptor folder(::openat(way.back().folder.get(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!folder.isOpen()) return refused("Folder refused: " + path + ": " + std::strerror(errno));
    // Made private whatever the process's umask.
    if (way.back().made && ::fchmod(folder.get(), 0700) != 0)
        return refused("Folder refused: cannot create " + path + ": " + std::strerror(errno));
    if (std::string problem = privateDirectoryProblem(folder.get(), path); !problem.empty())
        return refused(std::move(problem));
    return {std::move(folder), ""};
}

FileDescriptor openPrivateDirectory(const std::string& path, bool create) {
    PrivateDirectory found = findPrivateDirectory(path, create);
    if (!found.problem.empty()) log(found.problem);
    return std::move(found.folder);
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
