#pragma once
// An input file opened for reading in binary mode, closed when it goes.

#include <sys/stat.h>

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
// the largest file there can be).
inline InputFile OpenForReading(const std::string& host_path) {
    if (host_path.empty())
        return nullptr;
    InputFile file(std::fopen(host_path.c_str(), "rb"));
    struct stat st;
    if (file && ::fstat(::fileno(file.get()), &st) == 0 && S_ISDIR(st.st_mode))
        file.reset();
    return file;
}

}  // namespace engine
