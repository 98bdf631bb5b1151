// SPDX-License-Identifier: MIT
// The README's picture of the form is the screen that the program draws: the
// calendar example converted, as a user types it in a terminal of 80x25.
// When the program draws otherwise, this test fails and says how to draw the
// picture again; with XPK_REFRESH_PICTURE=1 it writes the picture instead.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "tests/harness/svg_snapshot.hpp"
#include "ui/tests/e2e_support.hpp"
#include "ui/tests/test_support.hpp"

namespace {

namespace fs = std::filesystem;
using harness::TerminalSession;
using namespace ui_test;

const fs::path kPicture = fs::path(XPK_SOURCE_DIR) / "docs" / "form-after-generation.svg";

// The first line in which two pictures differ, for the message.
std::string FirstDifference(const std::string& a, const std::string& b) {
    std::size_t line_start = 0;
    int line = 1;
    for (std::size_t i = 0; i < a.size() && i < b.size() && a[i] == b[i]; ++i) {
        if (a[i] == '\n') {
            line_start = i + 1;
            ++line;
        }
    }
    const auto line_of = [&](const std::string& s) {
        return s.substr(line_start, s.find('\n', line_start) - line_start);
    };
    return "line " + std::to_string(line) + ":\n  drawn now: " + line_of(a) +
           "\n  picture:   " + line_of(b);
}

TEST(ReadmePicture, IsTheFormAfterAGeneration) {
    TempDir dir;
    for (const char* name : {"CALENDAR.BIN", "CALENDAR.CPY"})
        fs::copy_file(fs::path(XPK_SOURCE_DIR) / "examples" / name, dir.path() / name);
    harness::SessionOptions options;
    options.cwd = dir.path().string();
    auto t = StartForm(XpklinkPath(), std::move(options));
    ASSERT_TRUE(t);
    TypeNames(*t, "CALENDAR.BIN", "CALENDAR.CPY", "CALENDAR.QRN");
    // From the progress list to " Generate Interface Source ".
    t->send(harness::keys::kTab);
    t->send(harness::keys::kTab);
    t->send(harness::keys::kEnter);
    // Done: the module is there, the list shows the table's last line and
    // the cursor stands on it.
    ASSERT_TRUE(t->waitFor([&](const TerminalSession& s) {
        const auto places = s.findAll("Number Parameters      : 0");
        return fs::exists(dir.path() / "CALENDAR.QRN") && !places.empty() &&
               places.back() == harness::Place{s.cursorRow(), s.cursorCol()};
    })) << t->screenDump();

    const std::string expected = ReadFile(kPicture);
    if (const char* refresh = std::getenv("XPK_REFRESH_PICTURE"); refresh && *refresh) {
        WriteFile(kPicture, harness::SvgSnapshot(harness::CaptureScreen(*t)));
        GTEST_SKIP() << "wrote " << kPicture;
    }
    // The screen may still be arriving: the picture holds once it is whole.
    std::string drawn;
    const bool same = t->waitFor([&](const TerminalSession& s) {
        drawn = harness::SvgSnapshot(harness::CaptureScreen(s));
        return drawn == expected;
    });
    EXPECT_TRUE(same) << "The form draws otherwise than the README's picture " << kPicture
                      << " shows; at the first difference, " << FirstDifference(drawn, expected)
                      << "\nWhere the program is right, draw the picture again and commit it:\n"
                      << "  XPK_REFRESH_PICTURE=1 ctest --test-dir build -R ReadmePicture\n"
                      << "The screen now:\n"
                      << t->screenDump();
}

}  // namespace
