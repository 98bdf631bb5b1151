// SPDX-License-Identifier: MIT
#pragma once
// What the program's tests take from the tests' shared support: temporary
// directories, whole files, XPK binaries, the clock example and screens read
// as text, all in ui_test.

#include <filesystem>
#include <string>

#include "tests/support/conversion/clock_example.hpp"
#include "tests/support/conversion/xpk_builder.hpp"
#include "tests/support/file_bytes.hpp"
#include "tests/support/screen_text.hpp"
#include "tests/support/temp_dir.hpp"

namespace ui_test {

namespace fs = std::filesystem;
using namespace test_support;

// The clock example's module as the form and the command line write it for
// the names clock.bin and CLKLINK.QRN, swapping allowed.
inline std::string ExpectedClockModule() {
    return ClockModule("clock.bin", "CLKLINK");
}

}  // namespace ui_test
