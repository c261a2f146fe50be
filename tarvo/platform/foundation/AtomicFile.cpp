#include "tarvo/platform/foundation/AtomicFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <random>

namespace tarvo::foundation {

namespace {

bool writeAll(int fd, std::string_view text) {
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

}  // namespace

int openTemporaryFileIn(int folder, const std::string& name, std::string& temporary) {
    static constexpr char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    thread_local std::mt19937 random{std::random_device{}()};
    std::uniform_int_distribution<std::size_t> letter(0, sizeof kLetters - 2);
    for (int attempt = 0; attempt < 100; ++attempt) {
        temporary = atomicTemporaryPrefix(name);
        for (int i = 0; i < 6; ++i) temporary += kLetters[letter(random)];
        const int fd =
            ::openat(folder, temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    return -1;
}

std::string atomicTemporaryPrefix(const std::string& fileName) {
    return "." + fileName + ".tmp";
}

namespace {

// Fills the temporary file `temporary` (open as `fd`, which this closes) and renames it over `name`; removes
// it when any step fails.
bool finishReplace(int folder, const std::string& name, int fd, const std::string& temporary,
                   std::string_view contents, mode_t mode, bool durable) {
    bool written = ::fchmod(fd, mode) == 0 && writeAll(fd, contents) && (!durable || ::fsync(fd) == 0);
    // The close itself can report a late write error.
    written = ::close(fd) == 0 && written;
    if (!written || ::renameat(folder, temporary.c_str(), folder, name.c_str()) != 0) {
        ::unlinkat(folder, temporary.c_str(), 0);
        return false;
    }
    if (durable) ::fsync(folder);
    return true;
}

bool isPlainName(const std::string& name) {
    return !name.empty() && name.find('/') == std::string::npos;
}

}  // namespace

bool writeFileAtomicallyIn(int folder, const std::string& name, std::string_view contents, mode_t mode,
                           bool durable) {
    if (!isPlainName(name)) return false;
    std::string temporary;
    const int fd = openTemporaryFileIn(folder, name, temporary);
    if (fd < 0) return false;
    return finishReplace(folder, name, fd, temporary, contents, mode, durable);
}

bool writeFileAtomicallyHoldingLock(int folder, const std::string& name, std::string_view contents,
                                    const std::function<void()>& clearLeftovers, mode_t mode) {
    if (!isPlainName(name)) return false;
    // No live writer can own this name while the lock is held: whatever stands there is a dead one's.
    std::string temporary = atomicTemporaryPrefix(name);
    const auto open = [&] {
        return ::openat(folder, temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                        0600);
    };
    int fd = open();
    if (fd < 0 && errno == EEXIST) {
        clearLeftovers();
        fd = open();
        // Still taken (by something that cannot be removed, such as a folder): any free name will do.
        if (fd < 0 && errno == EEXIST) fd = openTemporaryFileIn(folder, name, temporary);
    }
    if (fd < 0) return false;
    return finishReplace(folder, name, fd, temporary, contents, mode, /*durable=*/true);
}

}  // namespace tarvo::foundation
