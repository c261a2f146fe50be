#include "tarvo/platform/foundation/UserDefaults.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "tarvo/platform/foundation/AtomicFile.h"
#include "tarvo/platform/foundation/JsonDecoder.h"
#include "tarvo/platform/foundation/Log.h"
#include "tarvo/platform/foundation/Paths.h"

namespace tarvo::foundation {

namespace {

// Closes a descriptor when it goes out of scope.
class FileDescriptor {
  public:
    explicit FileDescriptor(int fd) : fd_(fd) {}
    ~FileDescriptor() {
        if (fd_ >= 0) ::close(fd_);
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    int get() const { return fd_; }
    // Closes now and tells whether the close itself went well (it can report a late write error).
    bool close() {
        const int fd = fd_;
        fd_ = -1;
        return fd < 0 || ::close(fd) == 0;
    }

  private:
    int fd_;
};

// The stored object in the open data folder; empty when the file is missing, unreadable, not a regular
// file or not a JSON object.
nlohmann::json readObject(int folder, const std::string& fileName) {
    // Non-blocking, so a FIFO in the way cannot hang the reader.
    FileDescriptor fd(::openat(folder, fileName.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    struct stat info {};
    if (fd.get() < 0 || ::fstat(fd.get(), &info) != 0 || !S_ISREG(info.st_mode))
        return nlohmann::json::object();
    std::string text;
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(fd.get(), buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return nlohmann::json::object();
        if (n == 0) break;
        text.append(buffer, static_cast<std::size_t>(n));
    }
    // Too deep to write back out safely counts as corrupt, like any other unreadable content.
    if (!jsonNestingWithin(text)) return nlohmann::json::object();
    nlohmann::json parsed = nlohmann::json::parse(text, nullptr, /*allow_exceptions=*/false);
    if (!parsed.is_object()) return nlohmann::json::object();
    return parsed;
}

// Temporary files left behind by a writer that died mid-write. Only called with the lock file held, so
// no live writer owns one of them.
void removeStaleTemporaries(int folder, const std::string& prefix) {
    const int copy = ::dup(folder);
    if (copy < 0) return;
    DIR* listing = ::fdopendir(copy);
    if (!listing) {
        ::close(copy);
        return;
    }
    ::rewinddir(listing);
    while (const dirent* entry = ::readdir(listing)) {
        if (std::strncmp(entry->d_name, prefix.c_str(), prefix.size()) == 0)
            ::unlinkat(folder, entry->d_name, 0);
    }
    ::closedir(listing);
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
    std::lock_guard lock(mutex_);
    FileDescriptor folder(openPrivateDirectory(dataDirectory(), /*create=*/false));
    if (folder.get() < 0) return nlohmann::json::object();
    return readObject(folder.get(), fileName_);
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
    std::lock_guard lock(mutex_);
    const std::string dir = dataDirectory();
    // Everything below is done relative to this folder, once it has passed the checks.
    FileDescriptor folder(openPrivateDirectory(dir, /*create=*/true));
    if (folder.get() < 0) return false;
    // Read, change and write under one lock so writers in other processes lose nothing. A link in the lock
    // file's place is refused, not followed: following it would create a file wherever it points.
    const std::string lockName = "." + fileName_ + ".lock";
    FileDescriptor lockFile(::openat(folder.get(), lockName.c_str(),
                                     O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK, 0600));
    struct stat lockInfo {};
    if (lockFile.get() < 0 || ::fstat(lockFile.get(), &lockInfo) != 0 || !S_ISREG(lockInfo.st_mode)) {
        std::string reason = "not a regular file";
        if (lockFile.get() < 0) reason = errno == ELOOP ? "it is a link; remove it" : std::strerror(errno);
        log("UserDefaults: cannot use the lock file", dir + "/" + lockName + ":", reason);
        return false;
    }
    while (::flock(lockFile.get(), LOCK_EX) != 0) {
        if (errno != EINTR) return false;
    }
    nlohmann::json all = readObject(folder.get(), fileName_);
    change(all[key]);
    if (all[key].is_null()) all.erase(key);
    std::string text;
    try {
        text = all.dump();
    } catch (const nlohmann::json::exception&) {
        log("UserDefaults: value for", key, "holds text that is not UTF-8; not stored");
        return false;
    }
    removeStaleTemporaries(folder.get(), atomicTemporaryPrefix(fileName_));
    if (!writeFileAtomicallyIn(folder.get(), fileName_, text, 0600)) {
        log("UserDefaults: cannot write", dir + "/" + fileName_);
        return false;
    }
    return true;
}

}  // namespace tarvo::foundation
