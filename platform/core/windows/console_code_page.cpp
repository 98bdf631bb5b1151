// SPDX-License-Identifier: MIT
#include "platform/core/windows/console_code_page.hpp"

#include <windows.h>

#include <atomic>

namespace platform {
namespace {

// 0 while the code page is the user's.
std::atomic<UINT> g_previous{0};

}  // namespace

Utf8ConsoleOutput::Utf8ConsoleOutput() {
    const UINT previous = GetConsoleOutputCP();
    // 0 means that the call failed. The old page is stored only after a successful switch, so
    // otherwise nothing is given back.
    if (previous != 0 && previous != CP_UTF8 && SetConsoleOutputCP(CP_UTF8))
        g_previous.store(previous);
}

Utf8ConsoleOutput::~Utf8ConsoleOutput() {
    RestoreConsoleOutput();
}

void RestoreConsoleOutput() noexcept {
    // The exchange lets only one caller restore the page, even if the destructor and the control
    // handler's thread meet.
    if (const UINT previous = g_previous.exchange(0); previous != 0)
        SetConsoleOutputCP(previous);
}

}  // namespace platform
