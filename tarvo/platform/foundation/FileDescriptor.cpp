/*
 * Forgets the descriptor before closing it, so a repeated close() does nothing and succeeds.
 */
#include "tarvo/platform/foundation/FileDescriptor.h"

#include <unistd.h>

namespace tarvo::foundation {

bool FileDescriptor::close() {
    const int fd = std::exchange(fd_, -1);
    return fd < 0 || ::close(fd) == 0;
}

}  // namespace tarvo::foundation
