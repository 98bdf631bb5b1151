// SPDX-License-Identifier: MIT
#pragma once
// The console's output code page, UTF-8 while the program writes its
// messages, and given back as it was however the program ends: a console
// left in another code page would show the next program's text otherwise.

namespace platform {

class Utf8ConsoleOutput {
  public:
    Utf8ConsoleOutput();   // switches to UTF-8, keeping the code page of before
    ~Utf8ConsoleOutput();  // gives it back
    Utf8ConsoleOutput(const Utf8ConsoleOutput&) = delete;
    Utf8ConsoleOutput& operator=(const Utf8ConsoleOutput&) = delete;
};

// Gives the code page of before back, if it was changed; for the console
// control handler, which ends the program without destructors.
void RestoreConsoleOutput() noexcept;

}  // namespace platform
