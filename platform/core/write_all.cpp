// SPDX-License-Identifier: MIT
#include "platform/core/write_all.hpp"

#include <unistd.h>

#include <cerrno>

namespace platform {

// Loops over write, advancing the pointer and shrinking the count by what each call took; size 0
// succeeds without a call.
bool WriteAll(int fd, const void* data, std::size_t size) noexcept {
    const auto* p = static_cast<const char*>(data);
    while (size > 0) {
        const ssize_t n = ::write(fd, p, size);
        if (n < 0 && errno == EINTR)
            continue;
        // Zero counts as failure, since retrying without progress could loop forever.
        if (n <= 0)
            return false;
        p += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

}  // namespace platform
