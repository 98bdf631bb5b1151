// SPDX-License-Identifier: MIT
#pragma once
// Gives the terminal back when the program is ended by a signal: from outside
// (Ctrl-C, SIGTERM, SIGHUP, SIGQUIT, SIGALRM, SIGUSR1, ... every signal whose
// default action ends the program, the real-time ones included) or by a
// fatal error (std::terminate, SIGSEGV, SIGABRT, SIGBUS, SIGFPE, SIGILL, ...):
// removes the registered exit-cleanup files, writes a reset byte string
// prepared in advance (leave the alternate screen, show the cursor, reset
// attributes, mouse tracking off), restores the terminal modes saved before
// the program took the terminal over, and lets the signal end the program
// with its default action. Nothing of it waits for the terminal: what a
// terminal that has stopped reading does not take at once is dropped. A signal that was ignored
// when the program started (as under nohup) stays ignored. Everything done at signal time is
// async-signal-safe.

#include <termios.h>

#include <string_view>

#include "platform/core/signal_cleanup.hpp"

namespace platform {

class TerminalGuard {
  public:
    // Installs the handlers. fd is the terminal's output; saved the modes to
    // restore on fd. reset is copied (at most 1023 bytes are kept).
    TerminalGuard(int fd, const termios& saved, std::string_view reset);
    // Puts the previous handlers back.
    ~TerminalGuard();
    TerminalGuard(const TerminalGuard&) = delete;
    TerminalGuard& operator=(const TerminalGuard&) = delete;

    // Removes the registered files, gives the terminal back and ends the
    // program as the signal's default action does (for SIGINT: as Ctrl-C in
    // a cooked terminal would).
    [[noreturn]] static void endBySignal(int sig) noexcept;

  private:
    SignalCleanup signals_;  // gives the terminal back once the files are gone
};

}  // namespace platform
