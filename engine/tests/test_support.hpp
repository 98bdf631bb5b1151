// SPDX-License-Identifier: MIT
#pragma once
// Helpers of the engine's tests: a recording user channel, temporary
// directories, and XPK binaries built byte by byte.

#include <gtest/gtest.h>
#ifndef _WIN32
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/conversion.hpp"
#include "platform/core/program_exit.hpp"
#include "tests/support/temp_dir.hpp"

namespace engine::testing {

// Records what the engine shows; can end the program from the halt window
// the way the Halt button does, and can want no progress lines.
class RecordingChannel final : public UserChannel {
  public:
    void AddProgressLine(const char* text, std::size_t length) override {
        lines.emplace_back(text, length);
    }
    bool wantsProgressLines() const override { return want_lines; }
    void showHaltWindow(const char* text, std::size_t length) override {
        messages.emplace_back(text, length);
        if (halt)
            throw platform::ProgramExit{0};
    }

    std::vector<std::string> lines;
    std::vector<std::string> messages;
    bool halt = false;
    bool want_lines = true;
};

using test_support::TempDir;

#ifndef _WIN32
// Whether the file system of the directory makes files without a name
// (O_TMPFILE), which the output file uses where it can.
inline bool UnnamedFilesWork(const std::string& dir) {
    const int fd = ::open(dir.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    ::close(fd);
    return true;
}
#endif

inline void WriteFile(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    ASSERT_TRUE(out.good()) << path;
}

inline std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// An XPK binary, built byte by byte.
class XpkBuilder {
  public:
    explicit XpkBuilder(int routine_count, const std::string& signature = "BIO") {
        bytes_ = signature.substr(0, 3);
        bytes_.resize(9, 'x');
        bytes_ += static_cast<char>(routine_count);
    }

    // A routine descriptor; its name is padded with NULs to 13 bytes (a name
    // of 13 characters leaves none).
    XpkBuilder& routine(const std::string& name, std::uint8_t function_flag, int parameter_count) {
        std::string field = name.substr(0, 13);
        field.resize(13, '\0');
        bytes_ += field;
        bytes_ += "\x7e\x7f";
        bytes_ += static_cast<char>(function_flag);
        bytes_ += static_cast<char>(static_cast<std::int8_t>(parameter_count));
        return *this;
    }

    XpkBuilder& parameter(std::uint8_t type_byte) {
        bytes_ += static_cast<char>(type_byte);
        bytes_ += "\x11\x22\x33\x44\x55\x66";
        return *this;
    }

    XpkBuilder& raw(const std::string& bytes) {
        bytes_ += bytes;
        return *this;
    }

    const std::string& bytes() const { return bytes_; }

  private:
    std::string bytes_;
};

}  // namespace engine::testing
