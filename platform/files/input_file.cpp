// SPDX-License-Identifier: MIT
#include "platform/files/input_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/core/system_reason.hpp"

namespace platform {
namespace {

// What is reserved for a file's text at once, from the size the system
// gives: a file that claims to be huge (a sparse one, of zeros) gets no more
// until its bytes arrive.
constexpr std::size_t kMostReservedAtOnce = 64 * 1024 * 1024;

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

ReadStatus InputFile::readUpTo(std::string& bytes, std::size_t limit,
                               const BetweenPieces& between) {
    ReadStatus status;
    if (!fd_)
        return {ReadEnd::Failed, EBADF};
    while (bytes.size() < limit) {
        if (readPiece(bytes, limit - bytes.size(), status) <= 0)
            break;
        if (between && bytes.size() < limit)
            between();
    }
    return status;
}

ReadStatus InputFile::readText(std::string& text, const BetweenPieces& between) {
    ReadStatus status;
    if (!fd_)
        return {ReadEnd::Failed, EBADF};
    // Room for the size the system gives and the read that finds the end,
    // so that a file read whole is held without a spare copy.
    // A pseudo-file gives no size: a piece then.
    struct stat st;
    const std::size_t size =
        ::fstat(fd_.get(), &st) == 0 && st.st_size > 0 ? static_cast<std::size_t>(st.st_size) : 0;
    text.reserve(text.size() + (size > 0 ? std::min(size, kMostReservedAtOnce) + 1 : kPieceSize));
    while (true) {
        const std::size_t before = text.size();
        const std::size_t room = text.capacity() - before;
        if (readPiece(text, room > 0 ? room : kPieceSize, status) <= 0)
            break;
        const void* zero = std::memchr(text.data() + before, '\0', text.size() - before);
        if (zero != nullptr) {
            text.resize(static_cast<std::size_t>(static_cast<const char*>(zero) - text.data()));
            break;
        }
        if (between)
            between();
    }
    return status;
}

}  // namespace platform
