// SPDX-License-Identifier: MIT
// The Windows side of platform/files: names as typed are host names, the
// file queries and the directory search, inputs that are disk files only,
// one file under its many names, and a file replaced only when its successor
// is complete.

#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <filesystem>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/core/system_reason.hpp"
#include "platform/core/windows/wide_text.hpp"
#include "platform/files/dir_search.hpp"
#include "platform/files/file_query.hpp"
#include "platform/files/file_replacement.hpp"
#include "platform/files/host_path.hpp"
#include "platform/files/input_file.hpp"
#include "platform/files/windows/win32_files.hpp"
#include "tests/support/file_bytes.hpp"
#include "tests/support/temp_dir.hpp"

namespace platform {
namespace {

namespace fs = std::filesystem;

// Fixture whose tests run inside a fresh temporary directory, so a bare name such as "X.QRN" lands
// there and the listings of "." show exactly what a test left behind. The helpers take names as
// UTF-8, while several of the functions under test take them in the form's code page.
class WindowsFiles : public ::testing::Test {
  protected:
    // Paths are relative to the directory, which is current meanwhile.
    void file(const std::string& name, const std::string& content = "x") const {
        // Widened by hand, since a path built from the narrow string would be read in the system's
        // code page and not as UTF-8.
        test_support::WriteFile(fs::path(Widen(name)), content);
    }
    static std::string read(const std::string& name) {
        return test_support::ReadFile(fs::path(Widen(name)));
    }
    // The resolved name of what the name leads to.
    static std::string finalPathOf(const std::string& name) {
        // Backup semantics are what lets CreateFileW open a directory, as the calls with "." and
        // "a\\b" need. Asking for the attributes alone, with full sharing, keeps this handle from
        // getting in the way of others on the same file.
        HANDLE opened = CreateFileW(WidePath(name).c_str(), FILE_READ_ATTRIBUTES, kShareAll,
                                    nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
        // A name that can't be opened gives an empty string, which a caller sees as a failed
        // comparison.
        if (opened == INVALID_HANDLE_VALUE)
            return {};
        // Owns the handle from here on, so it is closed after the resolved name has been taken
        // from it.
        const FileHandle handle(opened);
        return FinalPath(opened);
    }
    // A missing name gives INVALID_FILE_ATTRIBUTES, in which every bit is set, so a bit that tests
    // as set does not by itself show that the file is there.
    static DWORD attributes(const std::string& name) {
        return GetFileAttributesW(WidePath(name).c_str());
    }
    // Must stay declared above root_, whose initializer reads its path: members are made in the
    // order of their declaration.
    test_support::TempDir dir_{test_support::TempDir::Enter};
    std::string root_ = dir_.path().string();
};

// Drive, drive-relative and parent names, and either kind of slash, come through unchanged. The
// one conversion is of characters: byte 0x82 of code page 437 is é and becomes C3 A9 in UTF-8, and
// 0x90 is É and becomes C3 89.
TEST_F(WindowsFiles, ANameAsTypedIsTheHostName) {
    EXPECT_EQ(HostPath("C:\\APP\\X.QRN"), "C:\\APP\\X.QRN");
    EXPECT_EQ(HostPath("C:X.QRN"), "C:X.QRN");
    EXPECT_EQ(HostPath("..\\libs/CLOCK.BIN"), "..\\libs/CLOCK.BIN");
    EXPECT_EQ(HostPath("\x82T\x90.BIN"), "\xC3\xA9T\xC3\x89.BIN");  // éTÉ.BIN
    EXPECT_EQ(HostPath(""), "");
}

// The files are made under one spelling and asked for under others: another case, forward slashes,
// a full path. "my" must not be found though "my mod.qrn" is there, which shows that a blank does
// not end a name.
TEST_F(WindowsFiles, FileExistsForFilesInAnyCaseAndSpellingButNotForDirectories) {
    file("clock.bin");
    file("my mod.qrn");
    file("\xC3\xA9t\xC3\xA9.bin");  // été.bin
    fs::create_directory("Sub");
    file("Sub\\inner.cpy");
    EXPECT_TRUE(FileExists("clock.bin"));
    EXPECT_TRUE(FileExists("CLOCK.BIN"));
    EXPECT_TRUE(FileExists("sub/INNER.CPY"));
    EXPECT_TRUE(FileExists(root_ + "\\Sub\\inner.cpy"));
    EXPECT_TRUE(FileExists("my mod.qrn"));
    EXPECT_TRUE(FileExists("\x82t\x82.bin"));  // as the form holds it
    EXPECT_FALSE(FileExists("my"));
    EXPECT_FALSE(FileExists("Sub"));
    EXPECT_FALSE(FileExists("missing.bin"));
    EXPECT_FALSE(FileExists(""));
}

// Names that should be listed are mixed with ones that should be passed over: one with a leading
// dot, one with the hidden attribute, directories whose names match the pattern, and one that is
// too long.
TEST_F(WindowsFiles, TheSearchListsNormalFilesThatMatchInTheDirectorysOrder) {
    for (const char* name : {"B.BIN", "a.bin", "c.cpy", "noext", ".hidden.bin", "long-name.binary"})
        file(name);
    file("secret.bin");
    SetFileAttributesW(L"secret.bin", FILE_ATTRIBUTE_HIDDEN);
    fs::create_directory("dir.bin");
    fs::create_directory("libs");
    file("libs\\CLOCK.BIN");
    // 65 characters and the extension make 69, past the 64 that the form holds, so neither "*.BIN"
    // nor "*.*" lists it.
    file(std::string(65, 'n') + ".bin");

    // The order the system gives, for the names that are to be listed.
    std::vector<std::string> order;
    // The order of a directory belongs to its file system, so the expected list is taken from the
    // system at run time and not written down. The search runs over everything and picks out the
    // two names, so it does not lean on the system's own matching of "*.BIN".
    WIN32_FIND_DATAW found{};
    HANDLE search = FindFirstFileW(L".\\*", &found);
    ASSERT_NE(search, INVALID_HANDLE_VALUE);
    do {
        const std::string name = Narrow(found.cFileName);
        if (name == "B.BIN" || name == "a.bin")
            order.push_back(name);
    } while (FindNextFileW(search, &found));
    FindClose(search);

    EXPECT_EQ(FindFiles("*.BIN"), order);
    // The five are B.BIN, a.bin, c.cpy, noext and long-name.binary. Left out are .hidden.bin,
    // secret.bin, the name of 69 characters, and the directories dir.bin and libs.
    EXPECT_EQ(FindFiles("*.*").size(), 5u);  // noext too; not the directories
    // The names come back bare, without the directory that was typed before the pattern.
    EXPECT_EQ(FindFiles("libs\\*.BIN"), std::vector<std::string>{"CLOCK.BIN"});
    EXPECT_EQ(FindFiles("LIBS/*.bin"), std::vector<std::string>{"CLOCK.BIN"});
    EXPECT_EQ(FindFiles(root_ + "\\libs\\C?OCK.*"), std::vector<std::string>{"CLOCK.BIN"});
    EXPECT_TRUE(FindFiles("missing\\*.BIN").empty());
    // A directory that does not exist and a pattern with nothing after the slash both give an
    // empty list, not an error.
    EXPECT_TRUE(FindFiles("libs\\").empty());
}

// What is refused by its name alone: the devices, and names with a colon
// that is not the drive's. Of the superscripts only ² is a character of code
// page 437: the others come from neither the form nor the command line, and
// are seen here only.
TEST(DeviceOrStreamNames, AreTheDevicesDevicePathsAndStreams) {
    // The device is recognised in the last part of the path, whatever its case, by what stands
    // before the first dot with trailing blanks dropped: "nul. .txt" gives "nul", "COM1 .txt"
    // gives "COM1". A drive or a directory in front makes no difference.
    const char* const devices[] = {"CON",
                                   "con",
                                   "NUL",
                                   "nul.txt",
                                   "PRN",
                                   "AUX.BIN",
                                   "COM1",
                                   "com9.qrn",
                                   "LPT1",
                                   "lpt3.cpy",
                                   "C:NUL",
                                   "C:\\APP\\aux",
                                   "sub/Con.x.y",
                                   "NUL ",
                                   "nul. .txt",
                                   "COM1 .txt",
                                   "CONIN$",
                                   "conout$",
                                   "sub\\CONIN$.txt",
                                   "COM\xC2\xB9",
                                   "lpt\xC2\xB3.qrn",
                                   "COM\xC2\xB2 .x"};
    // The one colon allowed is that after a drive letter. "C:\\APP\\X.QRN:s" has that one and a
    // second, which names a stream, and "sub:dir\\X.QRN" is refused for a colon in a directory's
    // part.
    const char* const colons[] = {
        "LPT1:",         "COM1:",    "PRN:",    "AUX:",         "NUL:",
        "CON:",          "nul:.txt", "X.QRN:s", "X.QRN::$DATA", "C:\\APP\\X.QRN:s",
        "sub:dir\\X.QRN"};
    // Device prefixes are refused with either kind of slash. After "\\\\?\\" the rest is still
    // looked at, so a device name or a stream behind a drive path is refused there too, and so is
    // the bare prefix.
    const char* const device_paths[] = {"\\\\.\\NUL",         "\\\\.\\C:\\X.QRN",
                                        "//./COM1",           "\\\\?\\GLOBALROOT\\Device\\Serial0",
                                        "\\??\\COM1",         "\\\\?\\C:\\APP\\NUL",
                                        "\\\\?\\C:\\X.QRN:s", "\\\\?\\"};
    // Near misses that must stay usable. The ports run from 1 to 9, so COM0 and COM10 are plain
    // names; C2 B4 is an accent, one code point past the superscript ³; and a device name used as
    // a directory, as in "CON\\X.BIN", does not count.
    const char* const files[] = {"CONSOLE",
                                 "NULL.BIN",
                                 "COM0",
                                 "COM10",
                                 "LPT",
                                 "XCON",
                                 "CON\\X.BIN",
                                 "APP\\NUL\\X.QRN",
                                 "CALENDAR.BIN",
                                 "",
                                 "COM\xC2\xB4",
                                 "CONIN",
                                 "C:X.QRN",
                                 "C:\\APP\\X.QRN",
                                 "\\APP\\X.QRN",
                                 "\\\\server\\share\\X.QRN",
                                 "\\\\?\\C:\\APP\\X.QRN",
                                 "\\\\?\\UNC\\server\\share\\X.QRN",
                                 "my mod.qrn"};
    using Names = std::span<const char* const>;
    // Spans let arrays of different lengths go through one loop.
    for (const Names refused : {Names(devices), Names(colons), Names(device_paths)}) {
        for (const char* name : refused)
            EXPECT_TRUE(IsDeviceOrStreamName(name)) << name;
    }
    for (const char* name : files)
        EXPECT_FALSE(IsDeviceOrStreamName(name)) << name;
    // A path by volume name has the long prefix but leads to an ordinary file, so it is accepted,
    // unlike "\\\\?\\GLOBALROOT" above.
    EXPECT_FALSE(
        IsDeviceOrStreamName("\\\\?\\Volume{0f1e2d3c-0000-0000-0000-000000000000}\\X.QRN"));
}

// Each refused with its reason: a device name before it is opened.
TEST_F(WindowsFiles, OnlyADiskFileIsOpenedForReading) {
    file("CLOCK.BIN", "BIO");
    fs::create_directory("adir");
    EXPECT_TRUE(InputFile::open("CLOCK.BIN").isOpen());
    EXPECT_TRUE(InputFile::open("clock.bin").isOpen());
    struct Case {
        const char* name;
        int error;
    };
    // The code kNotRegularFile marks a refusal by name; the others are the system's own errors.
    // "sub\\AUX" shows the order: there is no directory "sub", so an attempt to open it would have
    // given a path error instead. "CLOCK.BIN:s" is refused although CLOCK.BIN itself exists.
    const Case cases[] = {
        {"CON", kNotRegularFile},      {"CON:", kNotRegularFile},
        {"NUL", kNotRegularFile},      {"nul.bin", kNotRegularFile},
        {"COM1", kNotRegularFile},     {"LPT1.CPY", kNotRegularFile},
        {"sub\\AUX", kNotRegularFile}, {"CLOCK.BIN:s", kNotRegularFile},
        {"adir", ERROR_ACCESS_DENIED}, {"missing.bin", ERROR_FILE_NOT_FOUND},
        {"", ERROR_FILE_NOT_FOUND},
    };
    for (const Case& c : cases) {
        const InputFile input = InputFile::open(c.name);
        EXPECT_FALSE(input.isOpen()) << c.name;
        EXPECT_EQ(input.error(), c.error) << c.name;
    }
}

TEST_F(WindowsFiles, OneFileUnderEveryNameItHas) {
    // Both files have the same content, so the last comparisons show that identity is that of the
    // file and not of its bytes.
    file("Calendar Module.CPY", "prototypes");
    file("other.cpy", "prototypes");
    const std::string full = root_ + "\\Calendar Module.CPY";
    const InputFile open = InputFile::open("Calendar Module.CPY");
    ASSERT_TRUE(open.isOpen());
    const std::optional<FileIdentity> identity = open.identity();

    // These are only strings as yet; "sub" has to exist by the time the loop below resolves
    // "sub\\..".
    std::vector<std::string> spellings = {
        "CALENDAR MODULE.cpy", full, root_ + "/Calendar Module.CPY",
        Narrow(L"\\\\?\\" + Widen(full)), "sub\\..\\Calendar Module.CPY"};
    fs::create_directory("sub");
    wchar_t short_name[MAX_PATH];
    // The call returns 0 on failure and the size it needs when the buffer is too small, so both
    // are ruled out before the buffer is read.
    const DWORD short_length = GetShortPathNameW(Widen(full).c_str(), short_name, MAX_PATH);
    if (short_length > 0 && short_length < MAX_PATH)
        spellings.push_back(Narrow(short_name));
    // A hard link is a second directory entry for the same file. No comparison of paths could tell
    // that the two names belong together.
    ASSERT_TRUE(CreateHardLinkW(L"hard link.cpy", L"Calendar Module.CPY", nullptr));
    spellings.push_back("hard link.cpy");
    for (const std::string& name : spellings)
        EXPECT_EQ(IdentityOfPath(name), identity) << name;
    EXPECT_NE(IdentityOfPath("other.cpy"), identity);
    EXPECT_FALSE(IdentityOfPath("missing.cpy"));
    EXPECT_FALSE(IdentityOfPath("NUL"));
}

TEST_F(WindowsFiles, ThroughASymbolicLinkToo) {
    file("target.cpy");
    // Windows makes them only with the privilege or in developer mode; wine
    // reports success and makes none.
    if (!CreateSymbolicLinkW(L"link.cpy", L"target.cpy", 0))
        CreateSymbolicLinkW(L"link.cpy", L"target.cpy",
                            SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE);
    // The link itself is looked for, since the return values above do not settle whether one was
    // made.
    if (GetFileAttributesW(L"link.cpy") == INVALID_FILE_ATTRIBUTES)
        GTEST_SKIP() << "this system makes no symbolic links here";
    EXPECT_EQ(IdentityOfPath("link.cpy"), IdentityOfPath("target.cpy"));
    EXPECT_TRUE(InputFile::open("link.cpy").isOpen());
    // The search gives the link under its own name, not its target's.
    EXPECT_EQ(FindFiles("link.*"), std::vector<std::string>{"link.cpy"});
}

TEST_F(WindowsFiles, AnInputIsReadInPiecesAndItsTextEndsAtItsFirstZeroByte) {
    // The length is given because a string made from the bare literal would end at the zero byte:
    // 14 characters of text, the zero and 7 more make 22.
    file("CLOCK.CPY", std::string("FUNC(A),LONG\r\n\0ignored", 22));
    file("CLOCK.BIN", "BIO" + std::string(300'000, 'x'));
    InputFile text = InputFile::open("clock.cpy");
    ASSERT_TRUE(text.isOpen()) << text.error();
    std::string read_text;
    EXPECT_TRUE(text.readText(read_text).done());
    EXPECT_EQ(read_text, "FUNC(A),LONG\r\n");

    InputFile binary = InputFile::open("CLOCK.BIN");
    ASSERT_TRUE(binary.isOpen());
    std::string bytes;
    int pieces = 0;
    // The file holds 3 + 300,000 bytes, exactly the limit asked for. The first piece is 262,144
    // bytes and the second the remaining 37,859, so the callback, which runs between pieces, is
    // called once.
    EXPECT_TRUE(binary.readUpTo(bytes, 300'003, [&] { ++pieces; }).done());
    EXPECT_EQ(bytes.size(), 300'003u);
    EXPECT_EQ(pieces, 1);  // between the two pieces of 256 KiB and the rest
    EXPECT_EQ(binary.identity(), IdentityOfPath(root_ + "\\clock.bin"));
}

TEST_F(WindowsFiles, ANewFileAppearsOnlyWhenCommittedAndIsAPlainFile) {
    FileReplacement replacement;
    const ReplacementStatus opened = replacement.open("NEW.QRN", {});
    ASSERT_TRUE(opened.done()) << opened.system_error;
    replacement.write("MEMBER('?')\r\n");
    // Nothing may show under the target's name before the commit, even with the content already
    // handed over.
    EXPECT_FALSE(fs::exists("NEW.QRN"));
    // Beside the target, in the directory by its resolved name.
    const std::string temporary = replacement.temporaryName();
    // A search backwards from position 0 can match only at the start, so this asks whether the
    // name begins with the directory and "\\.NEW.QRN.".
    EXPECT_EQ(temporary.rfind(finalPathOf(".") + "\\.NEW.QRN.", 0), 0u) << temporary;
    EXPECT_TRUE(attributes(temporary) & FILE_ATTRIBUTE_HIDDEN);
    ASSERT_TRUE(replacement.commit().done());
    EXPECT_EQ(read("NEW.QRN"), "MEMBER('?')\r\n");
    // The temporary file was hidden, and the finished one must not inherit that.
    EXPECT_FALSE(attributes("NEW.QRN") & FILE_ATTRIBUTE_HIDDEN);
    EXPECT_EQ(test_support::NamesIn("."), std::vector<std::string>{"NEW.QRN"});
}

// A new name as the system would make it of the name typed: without its
// trailing dots and blanks, "." and ".." taken away.
TEST_F(WindowsFiles, ANewFileGetsTheNameThatTheSystemMakesOfTheNameTyped) {
    fs::create_directory("sub");
    // The last name ends in "\\.", which falls away and leaves IN.QRN inside "sub". The third goes
    // up out of "sub" and lands beside it.
    for (const char* typed : {"DOT.QRN.", "BLANK.QRN  ", "sub\\..\\UP.QRN", "sub\\IN.QRN\\."}) {
        FileReplacement replacement;
        const ReplacementStatus opened = replacement.open(typed, {});
        ASSERT_TRUE(opened.done()) << typed << " " << opened.system_error;
        replacement.write(typed);
        ASSERT_TRUE(replacement.commit().done()) << typed;
    }
    // The expected names stand in byte order, capitals before small letters, so "sub" comes last.
    EXPECT_EQ((std::vector<std::string>{"BLANK.QRN", "DOT.QRN", "UP.QRN", "sub"}),
              test_support::NamesIn("."));
    EXPECT_EQ(test_support::NamesIn("sub"), std::vector<std::string>{"IN.QRN"});
}

// Replaced under another spelling, the file keeps its own name, and its
// attributes.
TEST_F(WindowsFiles, AnExistingFileIsReplacedWithItsNameAndAttributes) {
    file("OLD.QRN", "old module");
    ASSERT_TRUE(SetFileAttributesW(L"OLD.QRN", FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_HIDDEN));
    FileReplacement replacement;
    // Opened in small letters, while the listing at the end must still show OLD.QRN in capitals.
    ASSERT_TRUE(replacement.open("old.qrn", {}).done());
    replacement.write("new module");
    EXPECT_EQ(read("OLD.QRN"), "old module");
    const ReplacementStatus committed = replacement.commit();
    ASSERT_TRUE(committed.done()) << committed.system_error;
    EXPECT_EQ(read("OLD.QRN"), "new module");
    EXPECT_TRUE(attributes("OLD.QRN") & FILE_ATTRIBUTE_HIDDEN);
    EXPECT_EQ(test_support::NamesIn("."), std::vector<std::string>{"OLD.QRN"});
}

// From open to the rename no directory of the target's path can be renamed
// or removed, so that the names that start with the directory's resolved
// name reach it; both can again once the replacement is over.
TEST_F(WindowsFiles, TheTargetsDirectoriesAreHeldUntilTheReplacementIsOver) {
    fs::create_directories("a\\b");
    // The two rounds end the replacement in its two ways. The second finds the file that the first
    // committed and writes nothing, so the content must still be "module" after the loop.
    for (const bool commit : {true, false}) {
        FileReplacement replacement;
        ASSERT_TRUE(replacement.open("a\\b\\X.QRN", {}).done());
        for (const wchar_t* dir : {L"a", L"a\\b"}) {
            EXPECT_FALSE(MoveFileExW(dir, L"moved", 0)) << dir;
            // Read straight after the rename, before another system call can change it. The exact
            // error matters: the rename has to fail because a handle holds the directory, not for
            // some other reason.
            EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SHARING_VIOLATION)) << dir;
        }
        EXPECT_EQ(replacement.temporaryName().rfind(finalPathOf("a\\b") + "\\.X.QRN.", 0), 0u);
        if (commit) {
            replacement.write("module");
            ASSERT_TRUE(replacement.commit().done());
        } else {
            replacement.discard();
        }
        // The replacement object is still alive here, so it is commit or discard that lets the
        // directories go, not the destructor. The second rename puts the name back for the next
        // round.
        EXPECT_TRUE(MoveFileExW(L"a\\b", L"a\\moved", 0)) << GetLastError();
        EXPECT_TRUE(MoveFileExW(L"a\\moved", L"a\\b", 0)) << GetLastError();
    }
    EXPECT_EQ(read("a\\b\\X.QRN"), "module");
    EXPECT_EQ(test_support::NamesIn("a\\b"), std::vector<std::string>{"X.QRN"});
}

TEST_F(WindowsFiles, AProtectedFileIsNotReplacedUnderAnyName) {
    file("CLOCK.CPY", "prototypes");
    ASSERT_TRUE(CreateHardLinkW(L"linked.cpy", L"CLOCK.CPY", nullptr));
    // Identities are what is protected, not names, which is why the hard link and the full path
    // are refused as well. The dereference relies on CLOCK.CPY having just been made.
    const FileIdentity inputs[] = {*IdentityOfPath("CLOCK.CPY")};
    for (const std::string& name :
         std::vector<std::string>{"clock.cpy", "linked.cpy", root_ + "/Clock.Cpy"}) {
        FileReplacement replacement;
        EXPECT_EQ(replacement.open(name, inputs).end, ReplacementEnd::IsProtected) << name;
    }
    // Nor when it takes the target's place after the check: looked at again
    // right before the rename.
    FileReplacement late;
    // Nothing is called X.QRN yet, so the check at open has nothing to compare and lets it pass.
    ASSERT_TRUE(late.open("X.QRN", inputs).done());
    late.write("module");
    // The callback runs inside commit, ahead of its last check. It makes X.QRN a second name of
    // the protected input, and commit must then refuse.
    EXPECT_EQ(late.commit([] { CreateHardLinkW(L"X.QRN", L"CLOCK.CPY", nullptr); }).end,
              ReplacementEnd::IsProtected);
    EXPECT_EQ(read("CLOCK.CPY"), "prototypes");
    // X.QRN in this list is the hard link that the callback made, not a module; the temporary file
    // is gone.
    EXPECT_EQ((std::vector<std::string>{"CLOCK.CPY", "X.QRN", "linked.cpy"}),
              test_support::NamesIn("."));
}

TEST_F(WindowsFiles, WhatMayNotBeReplacedIsRefusedBeforeAnythingIsMade) {
    file("READONLY.QRN", "kept");
    ASSERT_TRUE(SetFileAttributesW(L"READONLY.QRN", FILE_ATTRIBUTE_READONLY));
    fs::create_directory("adir");
    // This program's own file, mapped while it runs.
    wchar_t self[MAX_PATH];
    ASSERT_GT(GetModuleFileNameW(nullptr, self, MAX_PATH), 0u);
    const std::string running = Narrow(self);
    // The running program lies outside the temporary directory, so its own directory is listed
    // before and after to show that nothing was left there either.
    const std::vector<std::string> before = test_support::NamesIn(fs::path(self).parent_path());
    // Besides the read-only file, the directory, the devices and the running program, there are a
    // target in a directory that does not exist, an empty name, and one that ends in a slash. Each
    // must fail at open, with a system error to report.
    for (const std::string& target :
         std::vector<std::string>{"READONLY.QRN", "adir", "CON", "nul.qrn", "COM1", "LPT2.QRN",
                                  "missing\\X.QRN", "", "libs\\", running}) {
        FileReplacement replacement;
        const ReplacementStatus opened = replacement.open(target, {});
        EXPECT_EQ(opened.end, ReplacementEnd::Failed) << target;
        EXPECT_NE(opened.system_error, 0) << target;
    }
    EXPECT_EQ(read("READONLY.QRN"), "kept");
    EXPECT_EQ((std::vector<std::string>{"READONLY.QRN", "adir"}), test_support::NamesIn("."));
    EXPECT_EQ(test_support::NamesIn(fs::path(self).parent_path()), before);
    // DeleteFileW refuses a read-only file, so the attribute is taken off once the checks are
    // done.
    SetFileAttributesW(L"READONLY.QRN", FILE_ATTRIBUTE_NORMAL);
}

TEST_F(WindowsFiles, ADroppedOrFailedReplacementLeavesTheOldFileAndNothingElse) {
    file("X.QRN", "old");
    {
        // Leaving the block without a commit is the test: the destructor has to remove the
        // half-written file.
        FileReplacement dropped;
        ASSERT_TRUE(dropped.open("X.QRN", {}).done());
        dropped.write("half");
    }
    {
        FileReplacement stopped;
        ASSERT_TRUE(stopped.open("X.QRN", {}).done());
        stopped.write("whole");
        // An exception from the callback passes out through commit, and the old file must not have
        // been touched by then.
        EXPECT_THROW(stopped.commit([] { throw std::runtime_error("Halt"); }), std::runtime_error);
    }
    {
        // Held open by another program that shares it with no one: it cannot
        // be replaced, and stays as it was.
        HANDLE held = CreateFileW(L"X.QRN", GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
        ASSERT_NE(held, INVALID_HANDLE_VALUE);
        FileReplacement blocked;
        // The refusal may come at open or at commit, and either is accepted. What counts is that
        // no commit succeeds while the file is held.
        if (blocked.open("X.QRN", {}).done()) {
            blocked.write("whole");
            const ReplacementStatus committed = blocked.commit();
            EXPECT_EQ(committed.end, ReplacementEnd::Failed);
            EXPECT_NE(committed.system_error, 0);
        }
        // Closed before the file is read below, since a handle that shares with no one would keep
        // that read out as well.
        CloseHandle(held);
    }
    EXPECT_EQ(read("X.QRN"), "old");
    EXPECT_EQ(test_support::NamesIn("."), std::vector<std::string>{"X.QRN"});
}

TEST_F(WindowsFiles, NamesLongerThanMaxPathWork) {
    // Each part of 150 characters is a valid name by itself; together with the slash they make
    // 301, past MAX_PATH, which is 260.
    const std::string deep = std::string(150, 'd') + "\\" + std::string(150, 'e');
    // The parent has to come first, as CreateDirectoryW makes one level at a time. The names go
    // through WidePath because the deeper one is too long for the call as typed.
    ASSERT_TRUE(CreateDirectoryW(WidePath(std::string(150, 'd')).c_str(), nullptr));
    ASSERT_TRUE(CreateDirectoryW(WidePath(deep).c_str(), nullptr));
    const std::string target = deep + "\\MODULE.QRN";
    ASSERT_GT(root_.size() + target.size(), static_cast<std::size_t>(MAX_PATH));
    // The first round makes a new file and the second replaces an existing one, so both ways of
    // putting a file in place are tried with a long name.
    for (const char* content : {"first", "second"}) {
        FileReplacement replacement;
        const ReplacementStatus opened = replacement.open(target, {});
        ASSERT_TRUE(opened.done()) << opened.system_error;
        replacement.write(content);
        const ReplacementStatus committed = replacement.commit();
        ASSERT_TRUE(committed.done()) << committed.system_error;
    }
    InputFile module = InputFile::open(target);
    ASSERT_TRUE(module.isOpen()) << module.error();
    std::string bytes;
    EXPECT_TRUE(module.readText(bytes).done());
    EXPECT_EQ(bytes, "second");
    EXPECT_EQ(IdentityOfPath(target), module.identity());
    // The file is there, as the reads above have shown; it is the length of the name that makes
    // the answer false.
    EXPECT_TRUE(FileExists(root_ + "\\" + target) == false);  // past the form's 64 characters
}

}  // namespace
}  // namespace platform
