// SPDX-License-Identifier: MIT
#pragma once
// Writing a whole buffer to a file descriptor.

#include <cstddef>
#include <string_view>

namespace platform {

// Writes every byte, going on after a partial write and after a write that
// a signal interrupted. False when a write fails (errno tells why) or writes
// nothing. Safe to call from a signal handler.
bool WriteAll(int fd, const void* data, std::size_t size) noexcept;

inline bool WriteAll(int fd, std::string_view bytes) noexcept {
    return WriteAll(fd, bytes.data(), bytes.size());
}

}  // namespace platform
