// SPDX-License-Identifier: MIT
#include "platform/files/input_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "platform/core/system_reason.hpp"
#include "platform/files/held_name.hpp"
#include "platform/files/posix/kernel_files.hpp"

namespace platform {
namespace {

FileIdentity IdentityOf(const struct stat& st) {
    return {static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)};
}

// Why a file looked at is no input: 0 for a regular file of the user's.
int Refusal(int fd, const struct stat& st) {
    if (!S_ISREG(st.st_mode))
        return S_ISDIR(st.st_mode) ? EISDIR : kNotRegularFile;
    return IsOnKernelFileSystem(fd) ? kNotRegularFile : 0;
}

}  // namespace

InputFile InputFile::open(const std::string& host_path) {
    return open(host_path, {});
}

InputFile InputFile::open(const std::string& host_path,
                          const std::function<void()>& between_looks) {
    // The path is walked as the module's is, one directory at a time, so
    // that a path of any length reaches its file.
    HeldName held;
    if (const int error = HoldLastName(host_path, held, ProcLinks::FollowedForReading); error != 0)
        return {FileDescriptor(), error, {}};
    const int dir = held.dir.get();
    const char* name = held.name.c_str();
    // The walk followed every link but one of /proc as the last part
    // (/dev/fd/N), which the kernel follows here to the file it stands for;
    // what that is decides, as for any other name.
    const int follow = IsOnProc(dir) ? 0 : O_NOFOLLOW;
    // The file is looked at before it is opened: opening a device can act on
    // it (a tape rewinds, a modem dials). O_PATH opens nothing.
    struct stat st;
    const FileDescriptor looked(::openat(dir, name, O_PATH | follow | O_CLOEXEC));
    if (!looked || ::fstat(looked.get(), &st) != 0)
        return {FileDescriptor(), errno, {}};
    if (const int refusal = Refusal(looked.get(), st); refusal != 0)
        return {FileDescriptor(), refusal, {}};
    if (between_looks)
        between_looks();
    // Opening a pipe for reading would wait for a writer: never here.
    FileDescriptor fd(::openat(dir, name, O_RDONLY | O_NONBLOCK | O_NOCTTY | follow | O_CLOEXEC));
    if (!fd)
        return {FileDescriptor(), errno, {}};
    // What was opened may not be what was looked at: a pipe put in its place
    // meanwhile is refused too.
    if (::fstat(fd.get(), &st) != 0)
        return {FileDescriptor(), errno, {}};
    if (const int refusal = Refusal(fd.get(), st); refusal != 0)
        return {FileDescriptor(), refusal, {}};
    return {std::move(fd), 0, IdentityOf(st)};
}

long InputFile::readPiece(std::string& bytes, std::size_t room, ReadStatus& status) {
    const std::size_t take = std::min(room, kPieceSize);
    const std::size_t before = bytes.size();
    bytes.resize(before + take);
    ssize_t got;
    do {
        got = ::read(fd_.get(), bytes.data() + before, take);
    } while (got < 0 && errno == EINTR);
    bytes.resize(before + (got > 0 ? static_cast<std::size_t>(got) : 0));
    if (got < 0) {
        status.system_error = errno;
        status.end =
            errno == EAGAIN || errno == EWOULDBLOCK ? ReadEnd::WouldBlock : ReadEnd::Failed;
    }
    return static_cast<long>(got);
}

std::size_t InputFile::sizeHint() const {
    struct stat st;
    return ::fstat(fd_.get(), &st) == 0 && st.st_size > 0 ? static_cast<std::size_t>(st.st_size)
                                                          : 0;
}

}  // namespace platform
