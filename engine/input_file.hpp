// SPDX-License-Identifier: MIT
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

// Opens a host path with "rb"; null when it cannot be opened or is not a
// regular file (a link to one counts). A directory, a device, a terminal, a
// pipe or a socket is refused before anything is read from it: it would
// block the program or feed it the user's keys as data. Nothing waits: the
// name is looked at before it is opened, and the open itself does not block
// (a named pipe that appeared meanwhile is refused by the second look).
inline InputFile OpenForReading(const std::string& host_path) {
    if (host_path.empty())
        return nullptr;
    struct stat st;
    if (::stat(host_path.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        return nullptr;
    const int fd = ::open(host_path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return nullptr;
    const int flags = ::fcntl(fd, F_GETFL);
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || flags < 0 ||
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
