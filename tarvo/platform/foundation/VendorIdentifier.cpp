#include "tarvo/platform/foundation/VendorIdentifier.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>

#include "tarvo/platform/foundation/AtomicFile.h"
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

// The identifier in the open data folder. Opened as the defaults file is: non-blocking, so a FIFO in the way
// cannot hang the caller, never through a link, and only a regular file is read.
std::optional<std::string> readVendorFile(int folder) {
    const FileDescriptor fd(::openat(folder, kVendorFile, O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOFOLLOW));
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

// Reads the stored identifier or makes one. A fresh file is published with linkat(), which never replaces
// an existing file, so two processes racing on the first read end up agreeing on one identifier. Every
// step is taken relative to the checked data folder, so a folder swapped in on the way after the check is
// never read nor written.
std::optional<std::string> storedVendorIdentifier() {
    // Only a folder no one else can write is trusted with it, for reading as for writing.
    const CheckedFolder folder = openCheckedDirectory(dataDirectory(), /*create=*/true);
    if (!folder.isOpen()) return std::nullopt;
    if (auto existing = readVendorFile(folder.get())) return existing;

    std::string temp;
    const int fd = openTemporaryFileIn(folder.get(), kVendorFile, temp);
    if (fd < 0) return std::nullopt;
    const std::string fresh = uuidString();
    const bool written = ::fchmod(fd, 0600) == 0 && writeAll(fd, fresh + "\n") && ::fsync(fd) == 0;
    ::close(fd);
    std::optional<std::string> result;
    if (written) {
        if (::linkat(folder.get(), temp.c_str(), folder.get(), kVendorFile, 0) == 0) {
            result = fresh;
        } else if (errno == EEXIST) {
            result = readVendorFile(folder.get());
            // The file there is not a usable identifier: ours takes its place.
            if (!result && ::renameat(folder.get(), temp.c_str(), folder.get(), kVendorFile) == 0)
                result = fresh;
        }
    }
    ::unlinkat(folder.get(), temp.c_str(), 0);
    if (result) ::fsync(folder.get());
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
