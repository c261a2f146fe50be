#pragma once

#include <utility>

namespace tarvo::foundation {

// Owns an open file descriptor (a file, a folder, a socket) and closes it when it goes out of scope.
// A negative descriptor is none: a failed open(2) can be handed over as it is.
class FileDescriptor {
  public:
    FileDescriptor() = default;
    explicit FileDescriptor(int fd) : fd_(fd) {}
    ~FileDescriptor() { close(); }
    FileDescriptor(FileDescriptor&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
    FileDescriptor& operator=(FileDescriptor&& other) noexcept {
        std::swap(fd_, other.fd_);
        return *this;
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;

    bool isOpen() const { return fd_ >= 0; }
    int get() const { return fd_; }
    // Closes now and tells whether the close itself went well (it can report a late write error).
    bool close();
    // Hands the descriptor over to whoever now closes it (fdopendir, say); this owner forgets it.
    int release() { return std::exchange(fd_, -1); }

  private:
    int fd_ = -1;
};

}  // namespace tarvo::foundation
