#include "tarvo/platform/foundation/UserDefaults.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string_view>
#include <tuple>
#include <vector>

#include "tarvo/platform/foundation/AtomicFile.h"
#include "tarvo/platform/foundation/FileDescriptor.h"
#include "tarvo/platform/foundation/JsonDecoder.h"
#include "tarvo/platform/foundation/Log.h"
#include "tarvo/platform/foundation/Paths.h"

namespace tarvo::foundation {

namespace {

// A store of tokens never grows anywhere near this; a file past it is not read (every look-up would read
// and parse all of it) and counts as unusable.
constexpr off_t kMaxStoreSize = 16 << 20;
constexpr const char* kMaxStoreSizeText = "16 MiB";
// Copies of unusable files kept beside the store; older ones are removed.
constexpr std::size_t kKeptCopies = 3;

struct StoredFile {
    // Empty when the file is missing or unusable.
    nlohmann::json object = nlohmann::json::object();
    // Why the file there cannot be used; empty when it can, or when it holds nothing to lose (missing,
    // empty, not a regular file).
    std::string unusable;
    dev_t device = 0;
    ino_t inode = 0;
};

// The store in the open data folder. A link in its place is not followed.
StoredFile readStore(int folder, const std::string& fileName) {
    StoredFile stored;
    // Non-blocking, so a FIFO in the way cannot hang the reader.
    FileDescriptor fd(::openat(folder, fileName.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOFOLLOW));
    struct stat info {};
    if (fd.get() < 0 || ::fstat(fd.get(), &info) != 0 || !S_ISREG(info.st_mode) || info.st_size == 0)
        return stored;
    stored.device = info.st_dev;
    stored.inode = info.st_ino;
    if (info.st_size > kMaxStoreSize) {
        stored.unusable = std::string("larger than ") + kMaxStoreSizeText;
        return stored;
    }
    std::string text;
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(fd.get(), buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            stored.unusable = std::string("cannot be read: ") + std::strerror(errno);
            return stored;
        }
        if (n == 0) break;
        text.append(buffer, static_cast<std::size_t>(n));
        // Grown since the size was looked at.
        if (static_cast<off_t>(text.size()) > kMaxStoreSize) {
            stored.unusable = std::string("larger than ") + kMaxStoreSizeText;
            return stored;
        }
    }
    // Too deep to write back out safely counts as corrupt, like any other unreadable content.
    if (!jsonNestingWithin(text)) {
        stored.unusable = "nested too deep";
        return stored;
    }
    nlohmann::json parsed = nlohmann::json::parse(text, nullptr, /*allow_exceptions=*/false);
    if (parsed.is_discarded()) {
        stored.unusable = "not JSON";
    } else if (!parsed.is_object()) {
        stored.unusable = "not a JSON object";
    } else {
        stored.object = std::move(parsed);
    }
    return stored;
}

// The names in the open folder that begin with `prefix`, in ascending order.
std::vector<std::string> namesStartingWith(int folder, const std::string& prefix) {
    std::vector<std::string> names = folderEntryNames(folder);
    std::erase_if(names,
                  [&](const std::string& name) { return name.compare(0, prefix.size(), prefix) != 0; });
    return names;
}

// Temporary files left behind by a writer that died mid-write. Only called with the lock file held, so
// no live writer owns one of them.
void removeStaleTemporaries(int folder, const std::string& prefix) {
    for (const auto& name : namesStartingWith(folder, prefix)) ::unlinkat(folder, name.c_str(), 0);
}

// The store's lock file in the open folder, taken; closed (invalid) with one log line when it cannot be used.
// A link in its place is refused, not followed: following it would create a file wherever it points. Unless
// `wait`, a lock another holder has is not waited for: closed, without a log line.
FileDescriptor takeLock(int folder, const std::string& dir, const std::string& fileName, bool wait) {
    const std::string lockName = "." + fileName + ".lock";
    FileDescriptor lockFile(
        ::openat(folder, lockName.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK, 0600));
    struct stat lockInfo {};
    if (lockFile.get() < 0 || ::fstat(lockFile.get(), &lockInfo) != 0 || !S_ISREG(lockInfo.st_mode)) {
        std::string reason = "not a regular file";
        if (lockFile.get() < 0) reason = errno == ELOOP ? "it is a link; remove it" : std::strerror(errno);
        log("UserDefaults: cannot use the lock file", dir + "/" + lockName + ":", reason);
        return {};
    }
    while (::flock(lockFile.get(), wait ? LOCK_EX : LOCK_EX | LOCK_NB) != 0) {
        if (errno != EINTR) return {};
    }
    return lockFile;
}

// "20261213T092001.123456Z": when a copy was made, for whoever reads its name.
std::string timestampNow() {
    const auto now = std::chrono::system_clock::now();
    const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
    const auto micros =
        std::chrono::duration_cast<std::chrono::microseconds>(now.time_since_epoch()).count() % 1000000;
    std::tm utc{};
    ::gmtime_r(&seconds, &utc);
    char text[32];
    const std::size_t length = std::strftime(text, sizeof text, "%Y%m%dT%H%M%S", &utc);
    std::snprintf(text + length, sizeof text - length, ".%06lldZ", static_cast<long long>(micros));
    return text;
}

// Whether `name` is one the store gives its copies: "<prefix>20261213T092001.123456Z", with "-<n>" added
// when that name was taken. Anything else that starts with the prefix is someone else's file.
bool isKeptCopyName(const std::string& name, const std::string& prefix) {
    static constexpr std::string_view kShape = "########T######.######Z";
    if (name.compare(0, prefix.size(), prefix) != 0) return false;
    const std::string_view rest = std::string_view(name).substr(prefix.size());
    if (rest.size() < kShape.size()) return false;
    for (std::size_t i = 0; i < kShape.size(); ++i) {
        const bool digit = rest[i] >= '0' && rest[i] <= '9';
        if (kShape[i] == '#' ? !digit : rest[i] != kShape[i]) return false;
    }
    const std::string_view attempt = rest.substr(kShape.size());
    if (attempt.empty()) return true;
    return attempt.size() >= 2 && attempt.size() <= 3 && attempt[0] == '-' &&
           std::all_of(attempt.begin() + 1, attempt.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The store's copies other than `made`, newest first by their own time (their names can be out of order: a
// clock that once ran ahead, a numbered name), each but the newest few removed to make room for `made`, which
// always stays. Only regular files under the store's own names are looked at. The names removed.
std::vector<std::string> pruneKeptCopies(int folder, const std::string& prefix, const std::string& made) {
    struct Copy {
        timespec modified;
        std::string name;
    };
    std::vector<Copy> others;
    for (auto& name : namesStartingWith(folder, prefix)) {
        struct stat info {};
        if (name == made || !isKeptCopyName(name, prefix) ||
            ::fstatat(folder, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(info.st_mode))
            continue;
        others.push_back({info.st_mtim, std::move(name)});
    }
    std::sort(others.begin(), others.end(), [](const Copy& a, const Copy& b) {
        return std::tie(a.modified.tv_sec, a.modified.tv_nsec, a.name) >
               std::tie(b.modified.tv_sec, b.modified.tv_nsec, b.name);
    });
    std::vector<std::string> removed;
    for (std::size_t i = kKeptCopies - 1; i < others.size(); ++i) {
        if (::unlinkat(folder, others[i].name.c_str(), 0) == 0) removed.push_back(others[i].name);
    }
    return removed;
}

// Keeps the store `fileName` beside it, under "<fileName>.unreadable-<time>", before a change throws away
// what it holds: a second name for the same file (a hard link, made atomically and never through a link),
// so nothing is copied however large it is. Only the newest few such copies are kept. Logs one line: `what`
// (what cannot be used and why), the copy, `replaced` (what happens next) and the older copies removed,
// never the contents (they hold tokens). False when no copy could be made.
bool keepStoreCopy(int folder, const std::string& fileName, const StoredFile& stored, const std::string& what,
                   const std::string& replaced) {
    // Still the file that was judged (nothing else writes while the lock is held).
    struct stat info {};
    if (::fstatat(folder, fileName.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0 ||
        info.st_dev != stored.device || info.st_ino != stored.inode)
        return true;
    const std::string prefix = fileName + ".unreadable-";
    // A change that failed after keeping it has kept it already.
    for (const auto& name : namesStartingWith(folder, prefix)) {
        struct stat kept {};
        if (isKeptCopyName(name, prefix) &&
            ::fstatat(folder, name.c_str(), &kept, AT_SYMLINK_NOFOLLOW) == 0 && kept.st_dev == info.st_dev &&
            kept.st_ino == info.st_ino)
            return true;
    }
    const std::string base = prefix + timestampNow();
    std::string name = base;
    int linked = -1;
    for (int attempt = 1; attempt < 100; ++attempt) {
        linked = ::linkat(folder, fileName.c_str(), folder, name.c_str(), 0);
        if (linked == 0 || errno != EEXIST) break;
        name = base + "-" + std::to_string(attempt);
    }
    if (linked != 0) {
        log("UserDefaults:", what, "and cannot be kept:", std::strerror(errno), "- not replaced");
        return false;
    }
    ::fchmodat(folder, name.c_str(), 0600, 0);
    ::fsync(folder);
    const auto removed = pruneKeptCopies(folder, prefix, name);
    std::string removedText;
    for (const auto& old : removed)
        removedText += (removedText.empty() ? "; older copies removed: " : ", ") + old;
    log("UserDefaults:", what + "; kept as", name, replaced + removedText);
    return true;
}

}  // namespace

UserDefaults& UserDefaults::standard() {
    static UserDefaults defaults("defaults.json");
    return defaults;
}

UserDefaults::UserDefaults(std::string fileName) : fileName_(std::move(fileName)) {}

std::string UserDefaults::path() const {
    return dataDirectory() + "/" + fileName_;
}

nlohmann::json UserDefaults::dictionaryRepresentation() const {
    // Takes no lock a change holds: one of this process may be waiting for the lock file for as long as
    // another process keeps it, and a read only ever sees what a change has renamed into place anyway.
    const CheckedFolder folder = openCheckedDirectory(dataDirectory(), /*create=*/false);
    if (!folder.isOpen()) return nlohmann::json::object();
    if (isNewFinding(folder)) sweepDeadWriters(folder, /*lockHeld=*/false);
    return readStore(folder.get(), fileName_).object;
}

bool UserDefaults::isNewFinding(const CheckedFolder& folder) const {
    std::lock_guard lock(sweptMutex_);
    return swept_.owner_before(folder.finding()) || folder.finding().owner_before(swept_);
}

// What a writer that died (in this process or another, of this version or an earlier one) left is swept once
// when the store first finds its folder, reads included, so no temporary outlives the next process start that
// uses the store, and again whenever a save finds a dead writer. Live writers' temporaries exist only while
// they hold the lock, so the sweep takes it, unless the caller holds it already; when there is nothing to
// sweep, a reader takes no lock. Nor does a reader wait for it: whoever holds it, another process or a save
// of this one, is a live writer, however long it takes (stopped, say), and its temporary is live; the sweep
// is left to a later read or save. Two threads that find the folder at once may both sweep; the second finds
// nothing left.
void UserDefaults::sweepDeadWriters(const CheckedFolder& folder, bool lockHeld) const {
    const std::string prefix = atomicTemporaryPrefix(fileName_);
    FileDescriptor lockFile;
    if (!lockHeld && !namesStartingWith(folder.get(), prefix).empty()) {
        lockFile = takeLock(folder.get(), dataDirectory(), fileName_, /*wait=*/false);
        if (!lockFile.isOpen()) return;
    }
    if (lockHeld || lockFile.isOpen()) removeStaleTemporaries(folder.get(), prefix);
    std::lock_guard lock(sweptMutex_);
    swept_ = folder.finding();
}

std::optional<nlohmann::json> UserDefaults::object(const std::string& key) const {
    nlohmann::json all = dictionaryRepresentation();
    auto it = all.find(key);
    if (it == all.end()) return std::nullopt;
    return std::move(*it);
}

std::optional<nlohmann::json> UserDefaults::dictionary(const std::string& key) const {
    auto value = object(key);
    if (!value || !value->is_object()) return std::nullopt;
    return value;
}

std::optional<std::string> UserDefaults::string(const std::string& key) const {
    auto value = object(key);
    if (!value) return std::nullopt;
    if (value->is_string()) return value->get<std::string>();
    if (value->is_number()) return value->dump();
    return std::nullopt;
}

bool UserDefaults::set(const nlohmann::json& value, const std::string& key) {
    return update(key, [&](nlohmann::json& stored) { stored = value; });
}

bool UserDefaults::removeObject(const std::string& key) {
    return update(key, [](nlohmann::json& stored) { stored = nullptr; });
}

bool UserDefaults::update(const std::string& key, const std::function<void(nlohmann::json& value)>& change) {
    return updateDiscarding(key, [&](nlohmann::json& value) -> Discarded {
        change(value);
        return std::nullopt;
    });
}

bool UserDefaults::updateDiscarding(const std::string& key,
                                    const std::function<Discarded(nlohmann::json& value)>& change) {
    std::lock_guard lock(changeMutex_);
    const std::string dir = dataDirectory();
    // Everything below is done relative to this folder, once it has passed the checks.
    const CheckedFolder folder = openCheckedDirectory(dir, /*create=*/true);
    if (!folder.isOpen()) return false;
    // Read, change and write under one lock so writers in other processes lose nothing.
    const FileDescriptor lockFile = takeLock(folder.get(), dir, fileName_, /*wait=*/true);
    if (!lockFile.isOpen()) return false;
    StoredFile stored = readStore(folder.get(), fileName_);
    // Changed in place: a copy of a large table would cost as much as parsing it.
    nlohmann::json& all = stored.object;
    const auto found = all.find(key);
    const bool hadValue = found != all.end() && !found->is_null();
    const Discarded discarded = change(all[key]);
    if (all[key].is_null()) all.erase(key);
    std::string text;
    try {
        text = all.dump();
    } catch (const nlohmann::json::exception&) {
        log("UserDefaults: value for", key, "holds text that is not UTF-8; not stored");
        return false;
    }
    const std::string path = dir + "/" + fileName_;
    // A file past the bound is not read: every value in it would seem gone, and the next change would set
    // it all aside.
    if (text.size() > static_cast<std::size_t>(kMaxStoreSize)) {
        log("UserDefaults: value for", key, "not stored:", path, "would grow to", text.size(),
            "bytes, past the bound of", kMaxStoreSizeText);
        return false;
    }
    // What cannot be used is not thrown away with the saved cards it may still hold.
    if (!stored.unusable.empty()) {
        if (!keepStoreCopy(folder.get(), fileName_, stored, path + " is unusable (" + stored.unusable + ")",
                           "before it is replaced with a fresh one"))
            return false;
    } else if (discarded && hadValue) {
        if (!keepStoreCopy(folder.get(), fileName_, stored,
                           path + " holds a value for " + key + " that cannot be used (" + *discarded + ")",
                           "before a fresh value replaces it"))
            return false;
    }
    // Under the lock every writer of this store uses one temporary name, so a file under that name is one a
    // writer left when it died: only then is the folder swept again.
    if (isNewFinding(folder)) sweepDeadWriters(folder, /*lockHeld=*/true);
    const auto sweep = [&] { sweepDeadWriters(folder, /*lockHeld=*/true); };
    if (!writeFileAtomicallyHoldingLock(folder.get(), fileName_, text, sweep, 0600)) {
        log("UserDefaults: cannot write", dir + "/" + fileName_);
        return false;
    }
    return true;
}

}  // namespace tarvo::foundation
