// SPDX-License-Identifier: MIT
#include "platform/core/signal_cleanup.hpp"

#include <windows.h>

#include <atomic>
#include <csignal>

#include "platform/core/exit_cleanup.hpp"
#include "platform/core/windows/console_code_page.hpp"

namespace platform {
namespace {

// The console's way to end a program: Ctrl-C, Ctrl-Break, the window
// closed, the user logging off or the machine shutting down. The system
// calls the handler on a thread of its own; what it needs is here.
void (*g_then)() noexcept = nullptr;
std::atomic<bool> g_ending{false};

// The exit code of a program that Ctrl-C ended, as cmd.exe reports it.
constexpr UINT kControlCExit = 0xC000013A;

[[noreturn]] void EndNow(UINT code) noexcept {
    // Once only: a second event while the first is handled waits for it.
    if (!g_ending.exchange(true)) {
        RemoveRegisteredFiles();
        if (g_then != nullptr)
            g_then();
        RestoreConsoleOutput();
        // At once, without the library's exit handlers: the main thread may
        // hold any lock meanwhile, and nothing it would still write counts.
        TerminateProcess(GetCurrentProcess(), code);
    }
    for (;;)
        Sleep(INFINITE);
}

BOOL WINAPI OnControl(DWORD event) {
    switch (event) {
        case CTRL_C_EVENT:
        case CTRL_BREAK_EVENT:
        case CTRL_CLOSE_EVENT:
        case CTRL_LOGOFF_EVENT:
        case CTRL_SHUTDOWN_EVENT:
            EndNow(kControlCExit);
        default:
            return FALSE;
    }
}

}  // namespace

// A Ctrl-C that the process ignores (started with Ctrl-C disabled, as a
// process of a new group is) never reaches the handler, so it stays ignored.
SignalCleanup::SignalCleanup(void (*then)() noexcept) {
    g_then = then;
    SetConsoleCtrlHandler(OnControl, TRUE);
}

SignalCleanup::~SignalCleanup() {
    SetConsoleCtrlHandler(OnControl, FALSE);
    g_then = nullptr;
}

void SignalCleanup::endBySignal(int sig) noexcept {
    EndNow(sig == SIGINT ? kControlCExit : 128u + static_cast<UINT>(sig));
}

}  // namespace platform
