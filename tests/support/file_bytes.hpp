// SPDX-License-Identifier: MIT
#pragma once
// Whole files as bytes, for setting up a test and for looking at what it
// left.

#include <filesystem>
#include <string>
#include <string_view>

namespace test_support {

// Writes the bytes as the whole file, made or emptied first; throws when the
// file cannot be written.
void WriteFile(const std::filesystem::path& path, std::string_view bytes);

// The bytes of the file; empty when it cannot be read (a file that is not
// there reads as empty).
std::string ReadFile(const std::filesystem::path& path);

}  // namespace test_support
