// SPDX-License-Identifier: MIT
// The steps that make a module durable, as the system sees them: the calls
// of this program into Windows are hooked in its import table, recorded in
// order, and made to fail one at a time. The module is written, flushed to
// the disk, and only then put in place; a failure of any step is "Could Not
// Write", with the old module byte for byte and nothing left beside it.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <io.h>
#include <windows.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "ui/command_line.hpp"
#include "ui/tests/test_support.hpp"

namespace {

namespace fs = std::filesystem;

// Points every slot of this program's import table for the function at
// the replacement; returns what the first slot held.
void* Hook(const char* dll, const char* function, void* replacement) {
    auto* const base = reinterpret_cast<BYTE*>(GetModuleHandleW(nullptr));
    const auto* const dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
    const auto* const nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
    const IMAGE_DATA_DIRECTORY imports =
        nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
    void* original = nullptr;
    for (auto* d = reinterpret_cast<const IMAGE_IMPORT_DESCRIPTOR*>(base + imports.VirtualAddress);
         d->Name != 0; ++d) {
        if (_stricmp(reinterpret_cast<const char*>(base + d->Name), dll) != 0)
            continue;
        const auto* names = reinterpret_cast<const IMAGE_THUNK_DATA*>(base + d->OriginalFirstThunk);
        auto* slots = reinterpret_cast<IMAGE_THUNK_DATA*>(base + d->FirstThunk);
        for (; names->u1.AddressOfData != 0; ++names, ++slots) {
            if (IMAGE_SNAP_BY_ORDINAL(names->u1.Ordinal))
                continue;
            const auto* by_name =
                reinterpret_cast<const IMAGE_IMPORT_BY_NAME*>(base + names->u1.AddressOfData);
            if (std::strcmp(reinterpret_cast<const char*>(by_name->Name), function) != 0)
                continue;
            DWORD protection = 0;
            VirtualProtect(&slots->u1.Function, sizeof slots->u1.Function, PAGE_READWRITE,
                           &protection);
            if (original == nullptr)
                original = reinterpret_cast<void*>(slots->u1.Function);
            slots->u1.Function = reinterpret_cast<ULONG_PTR>(replacement);
            VirtualProtect(&slots->u1.Function, sizeof slots->u1.Function, protection, &protection);
        }
    }
    return original;
}

// The steps as they are recorded, and as they are made to fail.
constexpr const char* kWrite = "write";
constexpr const char* kFlush = "flush";
constexpr const char* kAttributes = "attributes";
constexpr const char* kMark = "mark for deletion";
constexpr const char* kUnmark = "clear the mark";
constexpr const char* kClose = "close";
constexpr const char* kReplace = "replace";
constexpr const char* kMove = "move";

struct Step {
    std::string name;
    HANDLE file = nullptr;  // the handle it was made on, where it takes one
};

// What the hooks record, and the one step they make fail next.
std::vector<Step> g_recorded;
std::string g_failing;

bool Written(HANDLE file) {
    for (const Step& step : g_recorded) {
        if (step.name == kWrite && step.file == file)
            return true;
    }
    return false;
}

// Records the step; true when it is to fail. Of the files closed, only one
// that was written to is made to fail.
bool Fails(const char* step, HANDLE file = nullptr) {
    const bool written = Written(file);
    g_recorded.push_back({step, file});
    if (g_failing != step || (step == kClose && !written))
        return false;
    g_failing.clear();
    return true;
}

// The system's own functions, as the import table held them.
decltype(&WriteFile) g_real_write_file;
decltype(&FlushFileBuffers) g_real_flush_file_buffers;
decltype(&SetFileInformationByHandle) g_real_set_file_information;
decltype(&ReplaceFileW) g_real_replace_file;
decltype(&MoveFileExW) g_real_move_file;
decltype(&_close) g_real_close;

BOOL WINAPI HookedWriteFile(HANDLE file, LPCVOID data, DWORD size, LPDWORD written,
                            LPOVERLAPPED overlapped) {
    if (Fails(kWrite, file)) {
        SetLastError(ERROR_DISK_FULL);
        return FALSE;
    }
    return g_real_write_file(file, data, size, written, overlapped);
}

BOOL WINAPI HookedFlushFileBuffers(HANDLE file) {
    if (Fails(kFlush, file)) {
        SetLastError(ERROR_IO_DEVICE);
        return FALSE;
    }
    return g_real_flush_file_buffers(file);
}

BOOL WINAPI HookedSetFileInformationByHandle(HANDLE file, FILE_INFO_BY_HANDLE_CLASS kind,
                                             LPVOID info, DWORD size) {
    const char* step = kAttributes;
    if (kind == FileDispositionInfo)
        step = static_cast<const FILE_DISPOSITION_INFO*>(info)->DeleteFile ? kMark : kUnmark;
    if (Fails(step, file)) {
        SetLastError(ERROR_IO_DEVICE);
        return FALSE;
    }
    return g_real_set_file_information(file, kind, info, size);
}

BOOL WINAPI HookedReplaceFileW(LPCWSTR replaced, LPCWSTR replacement, LPCWSTR backup, DWORD flags,
                               LPVOID exclude, LPVOID reserved) {
    if (Fails(kReplace)) {
        SetLastError(ERROR_UNABLE_TO_MOVE_REPLACEMENT);
        return FALSE;
    }
    return g_real_replace_file(replaced, replacement, backup, flags, exclude, reserved);
}

BOOL WINAPI HookedMoveFileExW(LPCWSTR from, LPCWSTR to, DWORD flags) {
    if (Fails(kMove)) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    return g_real_move_file(from, to, flags);
}

// A close that reports a write the system could not finish, as a network
// drive does: the handle is closed all the same.
int __cdecl HookedClose(int fd) {
    const HANDLE file = reinterpret_cast<HANDLE>(_get_osfhandle(fd));
    const bool fails = Fails(kClose, file);
    const int closed = g_real_close(fd);
    if (!fails)
        return closed;
    SetLastError(ERROR_IO_DEVICE);
    return -1;
}

template <typename Function>
void HookOnce(Function& real, const char* dll, const char* name, Function replacement) {
    if (real == nullptr)
        real = reinterpret_cast<Function>(Hook(dll, name, reinterpret_cast<void*>(replacement)));
    ASSERT_NE(real, nullptr) << name << " is not imported from " << dll;
}

class DurableSteps : public ::testing::Test {
  protected:
    void SetUp() override {
        HookOnce(g_real_write_file, "kernel32.dll", "WriteFile", &HookedWriteFile);
        HookOnce(g_real_flush_file_buffers, "kernel32.dll", "FlushFileBuffers",
                 &HookedFlushFileBuffers);
        HookOnce(g_real_set_file_information, "kernel32.dll", "SetFileInformationByHandle",
                 &HookedSetFileInformationByHandle);
        HookOnce(g_real_replace_file, "kernel32.dll", "ReplaceFileW", &HookedReplaceFileW);
        HookOnce(g_real_move_file, "kernel32.dll", "MoveFileExW", &HookedMoveFileExW);
        HookOnce(g_real_close, "msvcrt.dll", "_close", &HookedClose);
        test_support::WriteClockFiles(".");
    }
    void TearDown() override { g_failing.clear(); }

    // Runs xpklink with the arguments, as the program does, its standard
    // error in a file; the status, and what it wrote there.
    int run(std::vector<std::string> args, std::string& err) const {
        args.insert(args.begin(), "xpklink");
        std::vector<char*> argv;
        for (std::string& arg : args)
            argv.push_back(arg.data());
        argv.push_back(nullptr);
        const ui::CommandLine command_line =
            ui::ParseCommandLine(static_cast<int>(args.size()), argv.data());
        const int saved = _dup(2);
        const fs::path err_file = capture_.path() / "err";
        const int file =
            _wopen(err_file.c_str(), _O_WRONLY | _O_CREAT | _O_TRUNC | _O_BINARY, _S_IWRITE);
        _dup2(file, 2);
        g_recorded.clear();
        const int status = ui::RunCommandLine(command_line, true);
        const std::vector<Step> steps = g_recorded;
        _dup2(saved, 2);
        g_real_close(saved);
        g_real_close(file);
        g_recorded = steps;
        err = test_support::ReadFile(err_file);
        return status;
    }

    // Where the step first comes in what was recorded; past the end when
    // it does not.
    static std::size_t first(const std::string& name) {
        std::size_t at = 0;
        while (at < g_recorded.size() && g_recorded[at].name != name)
            ++at;
        return at;
    }
    static std::size_t last(const std::string& name) {
        std::size_t at = g_recorded.size();
        while (at > 0 && g_recorded[at - 1].name != name)
            --at;
        return at == 0 ? g_recorded.size() : at - 1;
    }

    test_support::TempDir dir_{test_support::TempDir::Enter};
    test_support::TempDir capture_;
};

// Over an existing module and as a new one: every byte is written before
// the file is flushed, the flush comes before the file is closed and put in
// place, and nothing is written after it.
TEST_F(DurableSteps, TheModuleIsFlushedBeforeItIsPutInPlace) {
    for (const bool existing : {true, false}) {
        SCOPED_TRACE(existing ? "an existing module" : "a new module");
        fs::remove("CLKLINK.QRN");
        if (existing)
            test_support::WriteFile("CLKLINK.QRN", "old module");
        std::string err;
        ASSERT_EQ(run({"clock.bin", "clock.cpy", "CLKLINK.QRN"}, err), 0) << err;
        EXPECT_EQ(test_support::ReadFile("CLKLINK.QRN"), ui_test::ExpectedClockModule());
        const char* const place = existing ? kReplace : kMove;
        const std::size_t write = last(kWrite), flush = first(kFlush), unmark = first(kUnmark),
                          close = last(kClose), placed = first(place);
        ASSERT_LT(placed, g_recorded.size()) << place << " never came";
        ASSERT_LT(write, g_recorded.size()) << "nothing was written";
        EXPECT_LT(write, flush);
        EXPECT_LT(flush, unmark);
        EXPECT_LT(unmark, close);
        EXPECT_LT(close, placed);
        ASSERT_LT(flush, g_recorded.size());
        // The file flushed is the one written, and closed.
        EXPECT_EQ(g_recorded[flush].file, g_recorded[write].file);
        EXPECT_EQ(g_recorded[close].file, g_recorded[write].file);
        EXPECT_EQ(first(place), last(place));
    }
}

// A failure at each step is told, as the system gave it, and keeps what was
// there: the old module byte for byte, or no module, and no other file.
TEST_F(DurableSteps, AFailureOfAnyStepKeepsTheOldModuleAndLeavesNothing) {
    struct Case {
        const char* step;
        bool existing;
    };
    const Case cases[] = {{kWrite, true},  {kFlush, true},  {kAttributes, true},
                          {kUnmark, true}, {kClose, true},  {kReplace, true},
                          {kFlush, false}, {kClose, false}, {kMove, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.step) + (c.existing ? ", an existing module" : ", a new one"));
        fs::remove("CLKLINK.QRN");
        if (c.existing)
            test_support::WriteFile("CLKLINK.QRN", "old module");
        const std::vector<std::string> names = test_support::NamesIn(".");
        g_failing = c.step;
        std::string err;
        EXPECT_EQ(run({"clock.bin", "clock.cpy", "CLKLINK.QRN"}, err), ui::kExitFailure);
        EXPECT_TRUE(g_failing.empty()) << "the step never came";
        EXPECT_EQ(err.rfind("xpklink: Could Not Write CLKLINK.QRN (", 0), 0u) << err;
        EXPECT_EQ(test_support::NamesIn("."), names);
        if (c.existing) {
            EXPECT_EQ(test_support::ReadFile("CLKLINK.QRN"), "old module");
        }
    }
}

}  // namespace
