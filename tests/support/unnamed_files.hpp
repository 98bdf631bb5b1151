// SPDX-License-Identifier: MIT
#pragma once
// Whether a directory's file system makes files without a name.

#include <fcntl.h>
#include <unistd.h>

#include <filesystem>

namespace test_support {

// Whether the file system of the directory makes files without a name
// (O_TMPFILE), which a replaced file is written to where it can be.
inline bool UnnamedFilesWork(const std::filesystem::path& dir) {
    const int fd = ::open(dir.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    ::close(fd);
    return true;
}

}  // namespace test_support
