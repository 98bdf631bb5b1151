// SPDX-License-Identifier: MIT
// An input file on Windows: a file on a disk and nothing else, held as a C
// library descriptor over its handle. The errors are those of GetLastError.
#include "platform/files/input_file.hpp"

#include <fcntl.h>
#include <io.h>

#include <algorithm>

#include "platform/files/windows/win32_files.hpp"

namespace platform {
namespace {

HANDLE HandleOf(int fd) {
    return reinterpret_cast<HANDLE>(_get_osfhandle(fd));
}

}  // namespace

// A disk file never makes a reader wait: ReadEnd::WouldBlock does not come.
InputFile InputFile::open(const std::string& host_path) {
    int error = 0;
    FileHandle handle = OpenDiskFileForReading(host_path, error);
    if (!handle)
        return {FileDescriptor(), error, {}};
    const std::optional<FileIdentity> identity = IdentityOf(handle.get());
    if (!identity)
        return {FileDescriptor(), static_cast<int>(GetLastError()), {}};
    const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(handle.get()), _O_RDONLY | _O_BINARY);
    if (fd < 0)
        return {FileDescriptor(), ERROR_TOO_MANY_OPEN_FILES, {}};
    handle.release();  // the descriptor closes it
    return {FileDescriptor(fd), 0, *identity};
}

long InputFile::readPiece(std::string& bytes, std::size_t room, ReadStatus& status) {
    const std::size_t take = std::min(room, kPieceSize);
    const std::size_t before = bytes.size();
    bytes.resize(before + take);
    DWORD got = 0;
    const bool read = ReadFile(HandleOf(fd_.get()), bytes.data() + before, static_cast<DWORD>(take),
                               &got, nullptr);
    bytes.resize(before + (read ? got : 0));
    if (!read) {
        status.system_error = static_cast<int>(GetLastError());
        status.end = ReadEnd::Failed;
        return -1;
    }
    return static_cast<long>(got);
}

std::size_t InputFile::sizeHint() const {
    LARGE_INTEGER size{};
    return GetFileSizeEx(HandleOf(fd_.get()), &size) && size.QuadPart > 0
               ? static_cast<std::size_t>(size.QuadPart)
               : 0;
}

}  // namespace platform
