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

bool writeFileAtomicallyIn(int folder, const std::string& name, std::string_view contents, mode_t mode,
                           bool durable) {
    if (name.empty() || name.find('/') != std::string::npos) return false;
    std::string temporary;
    const int fd = openTemporaryFileIn(folder, name, temporary);
    if (fd < 0) return false;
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

bool writeFileAtomically(const std::string& path, std::string_view contents, mode_t mode, bool durable) {
    const std::size_t slash = path.rfind('/');
    const std::string dir = slash == std::string::npos ? "." : (slash == 0 ? "/" : path.substr(0, slash));
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    if (name.empty()) return false;
    const int folder = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0) return false;
    const bool written = writeFileAtomicallyIn(folder, name, contents, mode, durable);
    ::close(folder);
    return written;
}

}  // namespace tarvo::foundation
