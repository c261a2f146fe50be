#include "tarvo/platform/foundation/UserDefaults.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>

#include "tarvo/platform/foundation/AtomicFile.h"
#include "tarvo/platform/foundation/FileDescriptor.h"
#include "tarvo/platform/foundation/JsonDecoder.h"
#include "tarvo/platform/foundation/Log.h"
#include "tarvo/platform/foundation/Paths.h"

namespace tarvo::foundation {

namespace {

// The stored object; empty when the file is missing, unreadable, not a regular file or not a JSON object.
nlohmann::json readObject(const std::string& path) {
    // Non-blocking, so a FIFO in the way cannot hang the reader.
    FileDescriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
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
void removeStaleTemporaries(const std::string& dir, const std::string& prefix) {
    std::error_code ec;
    for (std::filesystem::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (name.compare(0, prefix.size(), prefix) == 0) std::filesystem::remove(it->path(), ec);
    }
}

bool replaceFile(const std::string& dir, const std::string& fileName, const std::string& contents) {
    removeStaleTemporaries(dir, atomicTemporaryPrefix(fileName));
    return writeFileAtomically(dir + "/" + fileName, contents, 0600);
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
    return readObject(path());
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
    if (!ensureDirectory(dir)) {
        log("UserDefaults: cannot create", dir);
        return false;
    }
    // Read, change and write under one lock so writers in other processes lose nothing.
    FileDescriptor lockFile(
        ::open((dir + "/." + fileName_ + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600));
    if (lockFile.get() < 0) {
        log("UserDefaults: cannot open the lock file in", dir);
        return false;
    }
    while (::flock(lockFile.get(), LOCK_EX) != 0) {
        if (errno != EINTR) return false;
    }
    nlohmann::json all = readObject(dir + "/" + fileName_);
    change(all[key]);
    if (all[key].is_null()) all.erase(key);
    std::string text;
    try {
        text = all.dump();
    } catch (const nlohmann::json::exception&) {
        log("UserDefaults: value for", key, "holds text that is not UTF-8; not stored");
        return false;
    }
    if (!replaceFile(dir, fileName_, text)) {
        log("UserDefaults: cannot write", dir + "/" + fileName_);
        return false;
    }
    return true;
}

}  // namespace tarvo::foundation
