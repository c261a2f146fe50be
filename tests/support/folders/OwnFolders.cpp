#include "tests/support/folders/OwnFolders.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <stdexcept>
#include <system_error>
#include <tuple>
#include <vector>

namespace tarvo::folders {

namespace {

bool named(const char* variable) {
    const char* value = std::getenv(variable);
    return value && *value;
}

const char* variableOf(LibraryFolder which) {
    return which == LibraryFolder::data ? "TARVO_HOME" : "TARVO_CACHE";
}

std::optional<unsigned long long> number(std::string_view text) {
    unsigned long long value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

// The pid namespace of this process, as the inode number of /proc/self/ns/pid; none without /proc.
std::optional<unsigned long long> pidNamespace() {
    char link[64] = {};
    const ssize_t length = ::readlink("/proc/self/ns/pid", link, sizeof link - 1);
    if (length <= 0) return std::nullopt;
    const std::string_view text(link, static_cast<std::size_t>(length));  // "pid:[4026531836]"
    const auto open = text.find('['), close = text.rfind(']');
    if (open == std::string_view::npos || close == std::string_view::npos || close < open)
        return std::nullopt;
    return number(text.substr(open + 1, close - open - 1));
}

// When the process `pid` started, in clock ticks since boot (the 22nd field of its stat file); none when
// there is no such process or its stat file cannot be read.
std::optional<unsigned long long> startTime(const std::string& pid) {
    std::ifstream in("/proc/" + pid + "/stat");
    const std::string stat{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    // The name, in parentheses, may hold blanks and parentheses itself: the fields start after the last ')'.
    const auto close = stat.rfind(')');
    if (close == std::string::npos) return std::nullopt;
    std::size_t at = close + 1;
    for (int field = 3; at < stat.size(); ++field) {
        while (at < stat.size() && stat[at] == ' ') ++at;
        const std::size_t end = std::min(stat.find(' ', at), stat.size());
        if (field == 22) return number(std::string_view(stat).substr(at, end - at));
        at = end;
    }
    return std::nullopt;
}

struct Mark {
    unsigned long long pidNamespace;
    unsigned long long pid;
    unsigned long long start;
};

// The mark in a name "tarvo-<what>-<namespace>-<pid>-<start>-XXXXXX[.ext]"; none in any other name.
std::optional<Mark> markIn(std::string_view name) {
    if (!name.starts_with("tarvo-")) return std::nullopt;
    if (const auto dot = name.find('.', name.rfind('-')); dot != std::string_view::npos)
        name = name.substr(0, dot);
    std::vector<std::string_view> parts;
    for (std::size_t from = 0;;) {
        const std::size_t dash = name.find('-', from);
        parts.push_back(name.substr(from, dash - from));
        if (dash == std::string_view::npos) break;
        from = dash + 1;
    }
    // "tarvo", at least one word, the three numbers and the six characters mkdtemp chose.
    if (parts.size() < 6) return std::nullopt;
    for (std::size_t i = 1; i + 4 < parts.size(); ++i)
        if (parts[i].empty()) return std::nullopt;
    const std::string_view unique = parts.back();
    if (unique.size() != 6) return std::nullopt;
    for (const char c : unique)
        if (!std::isalnum(static_cast<unsigned char>(c))) return std::nullopt;
    const std::size_t n = parts.size();
    const auto space = number(parts[n - 4]), pid = number(parts[n - 3]), start = number(parts[n - 2]);
    if (!space || !pid || !start) return std::nullopt;
    return Mark{*space, *pid, *start};
}

// Whether the process that made a leftover with `mark` is gone. One still running keeps its files; so does
// one this process cannot see well enough to tell.
bool gone(const Mark& mark) {
    if (mark.pid == 0 || mark.pid > static_cast<unsigned long long>(std::numeric_limits<pid_t>::max()))
        return false;
    if (::kill(static_cast<pid_t>(mark.pid), 0) != 0 && errno == ESRCH) return true;
    // A process with that pid runs: the one that made it, unless the pid has been given to another since.
    // A maker that could not read its own start time (0) may be the one running.
    const auto start = startTime(std::to_string(mark.pid));
    return start && mark.start != 0 && *start != mark.start;
}

}  // namespace

std::string processMark() {
    const auto start = startTime("self");
    return std::to_string(pidNamespace().value_or(0)) + "-" + std::to_string(::getpid()) + "-" +
           std::to_string(start.value_or(0));
}

ScratchFolder::ScratchFolder(std::string_view prefix, const std::string& parent) {
    const std::filesystem::path base =
        parent.empty() ? std::filesystem::temp_directory_path() : std::filesystem::path(parent);
    std::string pattern = (base / (std::string(prefix) + "-" + processMark() + "-XXXXXX")).string();
    if (!::mkdtemp(pattern.data()))
        throw std::runtime_error("cannot make the folder " + pattern + ": " + std::strerror(errno));
    path_ = pattern;
    owner_ = ::getpid();
}

ScratchFolder::~ScratchFolder() {
    // A forked child (a death test) shares the folder with its parent, which removes it.
    if (path_.empty() || ::getpid() != owner_) return;
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

OwnLibraryFolder::OwnLibraryFolder(LibraryFolder which, std::string_view prefix)
    : variable_(variableOf(which)), folder_(prefix) {
    if (const char* previous = std::getenv(variable_)) previous_ = previous;
    ::setenv(variable_, folder_.path().c_str(), 1);
}

OwnLibraryFolder::~OwnLibraryFolder() {
    if (previous_) {
        ::setenv(variable_, previous_->c_str(), 1);
    } else {
        ::unsetenv(variable_);
    }
}

void turnOffMesaShaderCache() {
    if (!named("MESA_SHADER_CACHE_DIR") && !named("MESA_SHADER_CACHE_DISABLE"))
        ::setenv("MESA_SHADER_CACHE_DISABLE", "true", 1);
}

bool libraryFoldersNamed() {
    return named("TARVO_HOME") && named("TARVO_CACHE");
}

OwnFolders useOwnFolders(const std::string& root) {
    turnOffMesaShaderCache();
    OwnFolders folders;
    for (const auto& [which, path, own, leaf] :
         {std::tuple{LibraryFolder::data, &folders.data, &folders.ownData, "/data"},
          std::tuple{LibraryFolder::caches, &folders.caches, &folders.ownCaches, "/cache"}}) {
        const char* variable = variableOf(which);
        *own = !named(variable);
        if (*own) ::setenv(variable, (root + leaf).c_str(), 1);
        *path = std::getenv(variable);
    }
    return folders;
}

void removeLeftovers(const std::string& folder) {
    // Without our own namespace no mark can be told from another namespace's.
    const auto space = pidNamespace();
    if (!space) return;
    const uid_t me = ::geteuid();
    DIR* listing = ::opendir(folder.c_str());
    if (!listing) return;
    const int at = ::dirfd(listing);
    std::vector<std::pair<std::string, bool>> leftovers;  // name, whether a folder
    while (const dirent* entry = ::readdir(listing)) {
        const auto mark = markIn(entry->d_name);
        if (!mark || mark->pidNamespace != *space) continue;
        struct stat info {};
        if (::fstatat(at, entry->d_name, &info, AT_SYMLINK_NOFOLLOW) != 0 || info.st_uid != me) continue;
        if (!S_ISDIR(info.st_mode) && !S_ISREG(info.st_mode)) continue;
        if (gone(*mark)) leftovers.emplace_back(entry->d_name, S_ISDIR(info.st_mode));
    }
    for (const auto& [name, isFolder] : leftovers) {
        // Another run may be removing the same leftover: whatever it took first is simply gone.
        std::error_code ignored;
        if (isFolder) {
            std::filesystem::remove_all(std::filesystem::path(folder) / name, ignored);
        } else {
            ::unlinkat(at, name.c_str(), 0);
        }
    }
    ::closedir(listing);
}

}  // namespace tarvo::folders
