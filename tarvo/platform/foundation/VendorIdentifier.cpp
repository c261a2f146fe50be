#include "tarvo/platform/foundation/VendorIdentifier.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>

#include "tarvo/platform/foundation/FileDescriptor.h"
#include "tarvo/platform/foundation/Paths.h"
#include "tarvo/platform/foundation/Uuid.h"

namespace tarvo::foundation {

namespace {

constexpr const char* kVendorFile = "identifierForVendor";

bool looksLikeUuid(const std::string& text) {
    if (text.size() != 36) return false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const bool dash = i == 8 || i == 13 || i == 18 || i == 23;
        if (dash ? text[i] != '-' : !std::isxdigit(static_cast<unsigned char>(text[i]))) return false;
    }
    return true;
}

std::optional<std::string> readVendorFile(const std::string& path) {
    // Opened as the defaults file is: non-blocking, so a FIFO in the way cannot hang the caller, and only
    // a regular file is read.
    const FileDescriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    if (!fd.isOpen()) return std::nullopt;
    struct stat info {};
    char text[37];
    ssize_t n = -1;
    if (::fstat(fd.get(), &info) == 0 && S_ISREG(info.st_mode)) {
        do {
            n = ::read(fd.get(), text, sizeof text);
        } while (n < 0 && errno == EINTR);
    }
    // The identifier, alone on its line.
    if (n < 36 || (n == 37 && text[36] != '\n')) return std::nullopt;
    const std::string identifier(text, 36);
    if (!looksLikeUuid(identifier)) return std::nullopt;
    return identifier;
}

bool writeAll(int fd, const std::string& text) {
    std::size_t done = 0;
    while (done < text.size()) {
        ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

// Reads the stored identifier or makes one. A fresh file is published with link(), which never replaces
// an existing file, so two processes racing on the first read end up agreeing on one identifier.
std::optional<std::string> storedVendorIdentifier() {
    const std::string dir = dataDirectory();
    const std::string path = dir + "/" + kVendorFile;
    // Only a folder no one else can write is trusted with it, for reading as for writing.
    if (!ensureDirectory(dir)) return std::nullopt;
    if (auto existing = readVendorFile(path)) return existing;

    std::string temp = dir + "/.identifierForVendor.XXXXXX";
    int fd = ::mkstemp(temp.data());
    if (fd < 0) return std::nullopt;
    const std::string fresh = uuidString();
    const bool written = ::fchmod(fd, 0600) == 0 && writeAll(fd, fresh + "\n") && ::fsync(fd) == 0;
    ::close(fd);
    std::optional<std::string> result;
    if (written) {
        if (::link(temp.c_str(), path.c_str()) == 0) {
            result = fresh;
        } else if (errno == EEXIST) {
            result = readVendorFile(path);
            // The file there is not a usable identifier: ours takes its place.
            if (!result && ::rename(temp.c_str(), path.c_str()) == 0) result = fresh;
        }
    }
    ::unlink(temp.c_str());
    if (result) {
        if (int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY); dfd >= 0) {
            ::fsync(dfd);
            ::close(dfd);
        }
    }
    return result;
}

}  // namespace

VendorIdentifier& VendorIdentifier::shared() {
    static VendorIdentifier identifier;
    return identifier;
}

std::optional<std::string> VendorIdentifier::value() const {
    std::lock_guard lock(mutex_);
    if (override_) return *override_;
    return storedVendorIdentifier();
}

void VendorIdentifier::setOverride(std::optional<std::string> identifier) {
    std::lock_guard lock(mutex_);
    override_.emplace(std::move(identifier));
}

void VendorIdentifier::clearOverride() {
    std::lock_guard lock(mutex_);
    override_.reset();
}

}  // namespace tarvo::foundation
