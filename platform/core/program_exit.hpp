// SPDX-License-Identifier: MIT
#pragma once
// Ending the program from deep inside a call (Halt in the halt window, a fatal
// lack of memory) is done by throwing ProgramExit: it unwinds to main, every
// RAII owner on the way closes its file or gives its terminal state back, and
// main returns the code.

namespace platform {

struct ProgramExit {
    int code = 0;
};

}  // namespace platform
