// SPDX-License-Identifier: MIT
#include "platform/terminal/frame_output.hpp"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cerrno>

#include "platform/core/write_all.hpp"

namespace platform {
namespace {

// A frame is some kilobytes at most; the file that gathers it is no larger.
constexpr rlim_t kLargestFrame = rlim_t{1} << 20;

// Whether the file size limit (ulimit -f) leaves room for a frame: the file
// in memory counts against it like any other.
bool RoomForAFrame() {
    rlimit limit{};
    return getrlimit(RLIMIT_FSIZE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY ||
           limit.rlim_cur >= kLargestFrame;
}

}  // namespace

FrameOutput::FrameOutput(int curses_fd, int terminal_fd)
    : curses_fd_(curses_fd), terminal_fd_(terminal_fd) {
    if (curses_fd_ >= 0 && RoomForAFrame())
        memory_ = memfd_create("xpklink frame", MFD_CLOEXEC);
}

FrameOutput::~FrameOutput() {
    if (memory_ >= 0)
        close(memory_);
}

void FrameOutput::begin() {
    if (depth_++ > 0 || memory_ < 0)
        return;
    if (lseek(memory_, 0, SEEK_SET) != 0 || dup3(memory_, curses_fd_, O_CLOEXEC) < 0) {
        // Written straight to the terminal, as curses does it.
        close(memory_);
        memory_ = -1;
    }
}

void FrameOutput::end() {
    if (--depth_ > 0 || memory_ < 0)
        return;
    const off_t size = lseek(memory_, 0, SEEK_CUR);
    // The terminal again, whatever became of the frame.
    while (dup3(terminal_fd_, curses_fd_, O_CLOEXEC) < 0 && errno == EINTR) {
    }
    if (size <= 0)
        return;
    bytes_.resize(static_cast<std::size_t>(size));
    std::size_t got = 0;
    while (got < bytes_.size()) {
        const ssize_t n =
            pread(memory_, bytes_.data() + got, bytes_.size() - got, static_cast<off_t>(got));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        got += static_cast<std::size_t>(n);
    }
    WriteAll(terminal_fd_, bytes_.data(), got);
}

FrameOutput::Frame::Frame(FrameOutput& output) : output_(output) {
    output_.begin();
}

FrameOutput::Frame::~Frame() {
    output_.end();
}

}  // namespace platform
