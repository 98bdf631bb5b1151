// SPDX-License-Identifier: MIT
#include "platform/files/posix/kernel_files.hpp"

#include <linux/magic.h>
#include <sys/vfs.h>

namespace platform {
namespace {

// The file system's magic number; 0 when the system gives none.
long FileSystemType(int fd) {
    struct statfs fs;
    return ::fstatfs(fd, &fs) == 0 ? static_cast<long>(fs.f_type) : 0;
}

}  // namespace

bool IsOnKernelFileSystem(int fd) {
    switch (FileSystemType(fd)) {
        case PROC_SUPER_MAGIC:
        case SYSFS_MAGIC:
        case DEBUGFS_MAGIC:
        case TRACEFS_MAGIC:
            return true;
        default:
            return false;
    }
}

bool IsOnProc(int dir) {
    return FileSystemType(dir) == PROC_SUPER_MAGIC;
}

}  // namespace platform
