#pragma once
// An input file opened for reading in binary mode, closed when it goes.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <memory>
#include <string>

namespace engine {

struct FileCloser {
    void operator()(std::FILE* file) const noexcept { std::fclose(file); }
};
using InputFile = std::unique_ptr<std::FILE, FileCloser>;

// Opens a host path with "rb"; null when it cannot be opened. A directory is
// not a file to read and cannot be opened either (its length would read as
// the largest file there can be). The open itself never waits: a named pipe
// without a writer opens at once and then reads as empty.
inline InputFile OpenForReading(const std::string& host_path) {
    if (host_path.empty())
        return nullptr;
    const int fd = ::open(host_path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return nullptr;
    struct stat st;
    const int flags = ::fcntl(fd, F_GETFL);
    if (::fstat(fd, &st) != 0 || S_ISDIR(st.st_mode) || flags < 0 ||
        ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
        ::close(fd);
        return nullptr;
    }
    InputFile file(::fdopen(fd, "rb"));
    if (!file)
        ::close(fd);
    return file;
}

// True when the host path, its links followed, names the very file that is
// open (the same device and inode), under whatever name or link it is
// reached.
inline bool NamesOpenFile(const std::string& host_path, std::FILE* open) {
    struct stat named;
    struct stat opened;
    if (host_path.empty() || ::stat(host_path.c_str(), &named) != 0 ||
        ::fstat(::fileno(open), &opened) != 0)
        return false;
    return named.st_dev == opened.st_dev && named.st_ino == opened.st_ino;
}

}  // namespace engine
