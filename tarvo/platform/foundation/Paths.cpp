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
#include <memory>
#include <mutex>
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

namespace {

// What to do when the folder cannot be reached or made where it is asked for.
constexpr const char* kElsewhere = "set TARVO_HOME (TARVO_CACHE for the caches) to a folder of your own";

// Why a folder with `info` (at `path`) must not hold the library's files, for a process running as `me`.
std::string ownFolderProblem(const struct stat& info, const std::string& path, uid_t me) {
    if (!S_ISDIR(info.st_mode)) return "Folder refused: " + path + " is not a folder";
    // Card tokens and the texts shown to the payer live in here: a folder another user made (planted in
    // advance, or reached through their link) is theirs to fill.
    if (info.st_uid != me)
        return "Folder refused: " + path + " belongs to another user (uid " + std::to_string(info.st_uid) +
               ", this process runs as uid " + std::to_string(me) + "); fix: remove it, or " + kElsewhere;
    // Whoever can write the folder can delete our files, or put theirs (or a link) in their place.
    if (info.st_mode & (S_IWGRP | S_IWOTH))
        return "Folder refused: " + path + ": group or others can write it (mode " + octal(info.st_mode) +
               "), so another user could replace its files; fix: chmod 700 " + path;
    return "";
}

// A folder at or on the way to `path` (`where`) that cannot be opened or looked at: `error` says why.
std::string failure(const std::string& path, const std::string& where, int error) {
    const std::string what = where == path ? path : path + ": " + where;
    if (error == ENOTDIR)
        return "Folder refused: " + what + (where == path ? "" : " on its way") +
               " is not a folder; fix: move it out of the way, or " + kElsewhere;
    if (error == EACCES || error == EPERM)
        return "Folder refused: " + what + ": " + std::strerror(error) +
               ", this process may not open it; fix: give your user access to it, or " + kElsewhere;
    return "Folder refused: " + what + ": " + std::strerror(error) + "; fix: " + kElsewhere;
}

}  // namespace

std::string privateDirectoryProblem(int folder, const std::string& path) {
    struct stat info {};
    if (::fstat(folder, &info) != 0) return "Folder refused: " + path + ": " + std::strerror(errno);
    return ownFolderProblem(info, path, ::geteuid());
}

namespace {

// A folder the walk has reached and passed through, with its path once every link is resolved.
struct Reached {
    FileDescriptor folder;  // O_PATH: good for fstat and as the base of *at calls
    std::string path;
    struct stat info;
    std::string problem;  // why nothing beneath it can be trusted; empty when nothing
    bool made = false;    // by this call
};

std::string below(const std::string& folder, const std::string& name) {
    return folder == "/" ? "/" + name : folder + "/" + name;
}

// Why a folder on the way (at `where`) would let someone other than us (`me`) or root change what the path
// leads to: it is theirs, or others may write it and nothing (the sticky bit) stops them from removing or
// renaming our entries in it.
std::string wayProblem(const struct stat& info, const std::string& where, const std::string& path, uid_t me) {
    if (info.st_uid != me && info.st_uid != 0)
        return "Folder refused: " + path + ": " + where + " on its way belongs to another user (uid " +
               std::to_string(info.st_uid) + ", this process runs as uid " + std::to_string(me) +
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
        if (ec) return refused("Folder refused: " + path + ": " + ec.message() + "; fix: " + kElsewhere);
        absolute = here.string() + "/" + path;
    }
    const uid_t me = ::geteuid();
    const std::vector<std::string> parts = components(absolute);
    std::vector<std::string> pending(parts.rbegin(), parts.rend());  // next component at the back
    std::vector<Reached> way;
    {
        FileDescriptor root(::open("/", O_PATH | O_DIRECTORY | O_CLOEXEC));
        struct stat info {};
        if (!root.isOpen() || ::fstat(root.get(), &info) != 0) return refused(failure(path, "/", errno));
        std::string problem = wayProblem(info, "/", path, me);
        way.push_back({std::move(root), "/", info, std::move(problem), false});
    }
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
                const int error = errno;
                // No "make it yourself": the same mkdir fails for this user, and one made as root is root's
                // and refused on the next save.
                return refused("Folder refused: cannot create " + path + ": " + where +
                               " cannot be made: " + std::strerror(error) + "; fix: " + kElsewhere);
            }
            entry =
                FileDescriptor(::openat(parent.folder.get(), name.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
        }
        struct stat info {};
        if (!entry.isOpen() || ::fstat(entry.get(), &info) != 0) return refused(failure(path, where, errno));
        if (S_ISLNK(info.st_mode)) {
            // Whoever owns a link chooses where it leads.
            if (info.st_uid != me && info.st_uid != 0)
                return refused("Folder refused: " + path + ": " + where +
                               " on its way is a link of another user (uid " + std::to_string(info.st_uid) +
                               "), who chooses where it leads; fix: remove it, or " + kElsewhere);
            const auto target = linkTarget(entry.get(), static_cast<std::size_t>(info.st_size));
            if (!target) return refused(failure(path, where, errno));
            if (++links > kMaxLinks || target->empty())
                return refused("Folder refused: " + path + ": " + where + ": " +
                               (target->empty() ? "an empty link" : "too many links on its way (a loop?)") +
                               "; fix: correct or remove the link");
            if (target->front() == '/') way.resize(1);
            const std::vector<std::string> next = components(*target);
            pending.insert(pending.end(), next.rbegin(), next.rend());
            continue;
        }
        if (!S_ISDIR(info.st_mode)) return refused(failure(path, where, ENOTDIR));
        std::string problem = wayProblem(info, where, path, me);
        way.push_back({std::move(entry), where, info, std::move(problem), madeHere});
    }
    // The folder itself must be ours and no one else's to write: judged before it is opened, so that a
    // folder of another user we may not open is refused as theirs.
    Reached& last = way.back();
    if (last.made) last.info.st_mode = (last.info.st_mode & ~07777) | 0700;
    if (std::string problem = ownFolderProblem(last.info, path, me); !problem.empty())
        return refused(std::move(problem));
    // Open for reading its entries; the same folder, as it is opened relative to itself.
    FileDescriptor folder(::openat(last.folder.get(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!folder.isOpen()) {
        const int error = errno;
        if (error == EACCES)
            return refused("Folder refused: " + path + ": " + std::strerror(error) + " (mode " +
                           octal(last.info.st_mode) + "); fix: chmod 700 " + path);
        return refused(failure(path, path, error));
    }
    // Made private whatever the process's umask.
    if (last.made && ::fchmod(folder.get(), 0700) != 0)
        return refused("Folder refused: cannot create " + path + ": " + std::strerror(errno) +
                       "; fix: " + kElsewhere);
    return {std::move(folder), ""};
}

namespace {

// Folders openCheckedDirectory has found, each with what it was found as.
struct KeptFolder {
    std::string path;
    uid_t user;  // who found it: the way was judged for this user
    std::shared_ptr<const FileDescriptor> folder;
};

struct KeptFolders {
    std::mutex mutex;
    std::vector<KeptFolder> folders;  // most recently found last
    std::function<void(const std::string& path)> hook;
};

KeptFolders& keptFolders() {
    // Never destroyed: a worker may still save at exit.
    static auto* kept = new KeptFolders();
    return *kept;
}

// The data and caches folders, and room for a test's or a host's change of them.
constexpr std::size_t kMaxKeptFolders = 4;

// Whether the folder kept for `path` can still be used as it was checked, by this process's user `me`. A
// folder given away or opened up to others is not; nor is one the path no longer leads to (removed, moved, or
// swapped for another or for a link; the kept descriptor holds its inode, so no new folder shares it): the
// path is walked again. Nor is one found for another user: the folders on its way were judged as theirs or
// root's, and may be neither for `me`, even when the folder itself has been given to `me` since.
bool stillUsable(const KeptFolder& kept, uid_t me) {
    if (kept.user != me) return false;
    struct stat info {};
    if (::fstat(kept.folder->get(), &info) != 0 || !ownFolderProblem(info, kept.path, me).empty())
        return false;
    struct stat there {};
    return ::stat(kept.path.c_str(), &there) == 0 && there.st_dev == info.st_dev &&
           there.st_ino == info.st_ino;
}

}  // namespace

CheckedFolder openCheckedDirectory(const std::string& path, bool create, std::string* problem) {
    KeptFolders& kept = keptFolders();
    CheckedFolder found;
    std::string refusal;
    std::function<void(const std::string&)> hook;
    {
        std::lock_guard lock(kept.mutex);
        hook = kept.hook;
        const uid_t me = ::geteuid();
        const auto at = std::find_if(kept.folders.begin(), kept.folders.end(),
                                     [&](const KeptFolder& k) { return k.path == path; });
        if (at != kept.folders.end() && stillUsable(*at, me)) {
            found = CheckedFolder(at->folder);
        } else {
            if (at != kept.folders.end()) kept.folders.erase(at);
            PrivateDirectory fresh = findPrivateDirectory(path, create);
            if (fresh.folder.isOpen()) {
                auto shared = std::make_shared<const FileDescriptor>(std::move(fresh.folder));
                if (kept.folders.size() >= kMaxKeptFolders) kept.folders.erase(kept.folders.begin());
                kept.folders.push_back({path, me, shared});
                found = CheckedFolder(std::move(shared));
            }
            refusal = std::move(fresh.problem);
        }
    }
    if (!found.isOpen()) {
        if (problem) {
            *problem = std::move(refusal);
        } else if (!refusal.empty()) {
            log(refusal);
        }
        return found;
    }
    if (hook) hook(path);
    return found;
}

void setCheckedDirectoryHookForTesting(std::function<void(const std::string& path)> hook) {
    KeptFolders& kept = keptFolders();
    std::lock_guard lock(kept.mutex);
    kept.hook = std::move(hook);
}

std::vector<std::string> folderEntryNames(int folder) {
    std::vector<std::string> names;
    // Listed through a descriptor of its own, opened anew: a dup() would share the caller's position in the
    // folder with every other thread listing it, and each would miss what the other read.
    FileDescriptor own(::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!own.isOpen()) return names;
    DIR* listing = ::fdopendir(own.get());
    if (!listing) return names;
    own.release();
    while (const dirent* entry = ::readdir(listing)) {
        const std::string_view name = entry->d_name;
        if (name != "." && name != "..") names.emplace_back(name);
    }
    ::closedir(listing);
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace tarvo::foundation
