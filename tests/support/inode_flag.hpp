// SPDX-License-Identifier: MIT
#pragma once
// A flag that chattr sets on a file or directory (append-only, immutable),
// set for as long as the object lives and cleared when it goes, so that the
// test's directory can be removed again.

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>

namespace test_support {

class InodeFlag {
  public:
    // flag: FS_APPEND_FL or FS_IMMUTABLE_FL.
    InodeFlag(const std::filesystem::path& path, int flag)
        : fd_(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC)), flag_(flag) {
        int flags = 0;
        if (fd_ < 0 || ::ioctl(fd_, FS_IOC_GETFLAGS, &flags) != 0) {
            refusal_ = "no flags on " + path.string() + ": " + std::strerror(errno);
            return;
        }
        flags |= flag_;
        if (::ioctl(fd_, FS_IOC_SETFLAGS, &flags) != 0)
            refusal_ = "cannot set the flag on " + path.string() + ": " + std::strerror(errno) +
                       " (the file system takes no such flag, or the process lacks "
                       "CAP_LINUX_IMMUTABLE; TMPDIR on ext4, run as root, runs this test)";
    }
    ~InodeFlag() {
        if (fd_ < 0)
            return;
        int flags = 0;
        if (refusal_.empty() && ::ioctl(fd_, FS_IOC_GETFLAGS, &flags) == 0) {
            flags &= ~flag_;
            ::ioctl(fd_, FS_IOC_SETFLAGS, &flags);
        }
        ::close(fd_);
    }
    InodeFlag(const InodeFlag&) = delete;
    InodeFlag& operator=(const InodeFlag&) = delete;

    // Empty when the flag is set; else why it is not.
    const std::string& refusal() const { return refusal_; }

  private:
    int fd_;
    int flag_;
    std::string refusal_;
};

}  // namespace test_support
