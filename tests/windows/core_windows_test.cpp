// SPDX-License-Identifier: MIT
// The Windows side of platform/core: UTF-16 names, long paths, the system's
// error texts, and files removed when the program is ended.

#include <gtest/gtest.h>
#include <windows.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/core/exit_cleanup.hpp"
#include "platform/core/signal_cleanup.hpp"
#include "platform/core/system_reason.hpp"
#include "platform/core/windows/console_code_page.hpp"
#include "platform/core/windows/system_error.hpp"
#include "platform/core/windows/wide_text.hpp"
#include "tests/support/temp_dir.hpp"

namespace platform {
namespace {

namespace fs = std::filesystem;

TEST(WideText, UnicodeGoesBothWays) {
    const std::string utf8 = "K\xC3\xB6ln \xE2\x95\x90 \xF0\x9F\x98\x80";  // Köln ═ 😀
    const std::wstring wide = Widen(utf8);
    EXPECT_EQ(wide, L"K\u00F6ln \u2550 \U0001F600");
    EXPECT_EQ(Narrow(wide), utf8);
    EXPECT_EQ(Widen(""), L"");
    EXPECT_EQ(Narrow(L""), "");
}

TEST(WidePath, OnlyALongNameGetsTheLongPathPrefix) {
    EXPECT_EQ(WidePath("sub\\X.QRN"), L"sub\\X.QRN");
    EXPECT_EQ(WidePath("C:/APP/X.QRN"), L"C:/APP/X.QRN");
    const std::string long_name(300, 'a');
    const std::wstring wide = WidePath("C:\\dir/" + long_name);
    EXPECT_EQ(wide, L"\\\\?\\C:\\dir\\" + Widen(long_name));
    // Already in the long form: as it is.
    const std::wstring prefixed = L"\\\\?\\C:\\" + Widen(long_name);
    EXPECT_EQ(WidePath(Narrow(prefixed)), prefixed);
    EXPECT_EQ(WidePath("\\\\server\\share\\" + long_name),
              L"\\\\?\\UNC\\server\\share\\" + Widen(long_name));
}

TEST(WindowsErrorText, TheSystemsWordsOnOneLine) {
    const std::string text = WindowsErrorText(ERROR_FILE_NOT_FOUND);
    EXPECT_FALSE(text.empty());
    EXPECT_EQ(text.find_first_of("\r\n"), std::string::npos) << text;
    EXPECT_NE(text.back(), '.') << text;
    EXPECT_NE(text, WindowsErrorText(ERROR_ACCESS_DENIED));
    EXPECT_EQ(WindowsErrorText(0x2FFFFFFF), "Windows error 805306367");
    // The reason a message carries: the system's words, or the program's own
    // for what is no file on a disk.
    EXPECT_EQ(SystemReason(ERROR_FILE_NOT_FOUND), text);
    EXPECT_EQ(SystemReason(kNotRegularFile), "Not a regular file");
}

// The console's code page is UTF-8 while the program writes, and the user's
// again afterwards: at the end of the scope, or at once when the program is
// ended by the console (the control handler gives it back so).
TEST(ConsoleCodePage, UsedAsUtf8AndGivenBack) {
    if (GetConsoleOutputCP() == 0) {
        // Run in a terminal by its own CTest test, which requires a console.
        if (std::getenv("XPK_REQUIRE_CONSOLE") != nullptr)
            FAIL() << "no console";
        GTEST_SKIP() << "no console here";
    }
    ASSERT_TRUE(SetConsoleOutputCP(437));
    {
        const Utf8ConsoleOutput utf8;
        EXPECT_EQ(GetConsoleOutputCP(), static_cast<UINT>(CP_UTF8));
    }
    EXPECT_EQ(GetConsoleOutputCP(), 437u);
    {
        const Utf8ConsoleOutput utf8;
        RestoreConsoleOutput();
        EXPECT_EQ(GetConsoleOutputCP(), 437u);
        ASSERT_TRUE(SetConsoleOutputCP(850));
    }
    EXPECT_EQ(GetConsoleOutputCP(), 850u);  // given back once only
}

class ExitCleanupWindows : public ::testing::Test {
  protected:
    void TearDown() override { RemoveRegisteredFiles(); }
    test_support::TempDir dir_;
};

// The module is still open, as it is while the program writes it, when the
// program is ended: its name goes all the same.
TEST_F(ExitCleanupWindows, AFileHeldOpenIsRemovedToo) {
    const std::string path = dir_ / "partial.QRN";
    HANDLE held =
        CreateFileW(Widen(path).c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_DELETE,
                    nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    const std::string kept = dir_ / "kept";
    std::ofstream(kept) << "kept";
    ASSERT_TRUE(RegisterExitCleanup(path.c_str()));
    ASSERT_TRUE(RegisterExitCleanup(kept.c_str()));
    UnregisterExitCleanup(kept.c_str());
    RemoveRegisteredFiles();
    CloseHandle(held);
    EXPECT_FALSE(fs::exists(path));
    EXPECT_TRUE(fs::exists(kept));
}

TEST_F(ExitCleanupWindows, NamesOfEveryLengthAndCharacter) {
    const fs::path deep = dir_.path() / std::string(120, 'd') / std::string(120, 'e');
    // Longer than MAX_PATH, and outside the ANSI code page.
    const std::wstring name = Widen(deep.string()) + L"\\\u00E9\u2550" + std::wstring(40, L'f');
    ASSERT_TRUE(CreateDirectoryW(
        (L"\\\\?\\" + Widen((dir_.path() / std::string(120, 'd')).string())).c_str(), nullptr));
    ASSERT_TRUE(CreateDirectoryW((L"\\\\?\\" + Widen(deep.string())).c_str(), nullptr));
    const std::wstring full = L"\\\\?\\" + name;
    HANDLE file = CreateFileW(full.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    CloseHandle(file);
    ASSERT_TRUE(RegisterExitCleanup(Narrow(name).c_str()));
    RemoveRegisteredFiles();
    EXPECT_EQ(GetFileAttributesW(full.c_str()), INVALID_FILE_ATTRIBUTES);
}

// Ended as Ctrl-C ends it, a program leaves no registered file and reports
// what cmd.exe shows for Ctrl-C.
// (The child of a death test runs the test anew, with a directory of its
// own: the file's name is fixed.)
TEST(SignalCleanupWindows, EndingAsCtrlCRemovesTheFilesAndTellsCtrlC) {
    const std::string path = (fs::temp_directory_path() / ".xpklink-ctrl-c-test.QRN").string();
    std::ofstream(path) << "partial";
    EXPECT_EXIT(
        {
            SignalCleanup cleanup;
            RegisterExitCleanup(path.c_str());
            SignalCleanup::endBySignal(SIGINT);
        },
        ::testing::ExitedWithCode(static_cast<int>(0xC000013A)), "");
    EXPECT_FALSE(fs::exists(path));
}

}  // namespace
}  // namespace platform
