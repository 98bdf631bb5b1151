// SPDX-License-Identifier: MIT
#pragma once
// Standard input, output and error that the program was started without.

namespace platform {

// Opens /dev/null on each of the descriptors 0, 1 and 2 that is closed, so
// that no file the program opens later takes its number and nothing it
// prints or reads there reaches that file. To be called first in main.
void OpenClosedStandardDescriptors() noexcept;

}  // namespace platform
