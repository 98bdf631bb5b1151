#pragma once
// An input file opened for reading in binary mode, closed when it goes.

#include <cstdio>
#include <memory>
#include <string>

namespace engine {

struct FileCloser {
    void operator()(std::FILE* file) const noexcept { std::fclose(file); }
};
using InputFile = std::unique_ptr<std::FILE, FileCloser>;

// Opens a host path with "rb"; null when it cannot be opened.
inline InputFile OpenForReading(const std::string& host_path) {
    if (host_path.empty())
        return nullptr;
    return InputFile(std::fopen(host_path.c_str(), "rb"));
}

}  // namespace engine
