// SPDX-License-Identifier: MIT
#include "platform/files/input_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "platform/core/system_reason.hpp"

namespace platform {
namespace {

FileIdentity IdentityOf(const struct stat& st) {
    return {static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)};
}

}  // namespace

InputFile InputFile::open(const std::string& host_path) {
    if (host_path.empty())
        return {FileDescriptor(), ENOENT, {}};
    // The name is looked at before it is opened: opening a device can act on
    // it (a tape rewinds, a modem dials).
    struct stat st;
    if (::stat(host_path.c_str(), &st) != 0)
        return {FileDescriptor(), errno, {}};
    if (!S_ISREG(st.st_mode))
        return {FileDescriptor(), S_ISDIR(st.st_mode) ? EISDIR : kNotRegularFile, {}};
    FileDescriptor fd(::open(host_path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (!fd)
        return {FileDescriptor(), errno, {}};
    // What was opened may not be what was looked at: a pipe put in its place
    // meanwhile is refused too.
    if (::fstat(fd.get(), &st) != 0)
        return {FileDescriptor(), errno, {}};
    if (!S_ISREG(st.st_mode))
        return {FileDescriptor(), S_ISDIR(st.st_mode) ? EISDIR : kNotRegularFile, {}};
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
