// SPDX-License-Identifier: MIT
#pragma once
// What the tests of the Windows program under wine share: where the program
// and wine are, and the worst case of a binary.

#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "ui/tests/test_support.hpp"

namespace wine_test {

using namespace ui_test;

// A setting that the Windows build hands to its tests in the environment.
inline std::string Setting(const char* name) {
    const char* value = std::getenv(name);
    if (value == nullptr || *value == '\0')
        throw std::runtime_error(std::string(name) + " is not set");
    return value;
}

// 255 functions of 64 parameters of every type, each declared in the
// prototype file: the largest module a binary can give.
inline void WriteWorstCase(const fs::path& dir) {
    std::vector<XpkRoutine> routines;
    std::string prototypes = "! every function of the worst case\r\n";
    const char* types[] = {"LONG", "REAL", "STRING", "WORD"};
    for (int i = 0; i < 255; ++i) {
        XpkRoutine r{"FN" + std::to_string(i), true, {}};
        for (int p = 0; p < 64; ++p)
            r.params.push_back(static_cast<std::uint8_t>((i + p) % 5));
        routines.push_back(r);
        prototypes += "    FUNC(" + r.name + ")," + types[i % 4] + "\r\n";
    }
    WriteFile(dir / "WORST.BIN", BuildXpk(routines));
    WriteFile(dir / "WORST.CPY", prototypes);
}

}  // namespace wine_test
