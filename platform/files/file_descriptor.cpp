// SPDX-License-Identifier: MIT
#include "platform/files/file_descriptor.hpp"

#include <unistd.h>

namespace platform {

// Forgets the descriptor even when close fails, so a second reset closes nothing and returns true.
bool FileDescriptor::reset() noexcept {
    if (fd_ < 0)
        return true;
    const bool closed = ::close(fd_) == 0;
    fd_ = -1;
    return closed;
}

}  // namespace platform
