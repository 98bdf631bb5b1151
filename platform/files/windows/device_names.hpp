// SPDX-License-Identifier: MIT
#pragma once
// Names that Windows would open as something other than a file on a disk:
// refused by name, before they are opened, since opening a device can act
// on it (a serial line or a printer).

#include <cstddef>
#include <string_view>

namespace platform {

// Where the last part of a path starts: after its last separator ("\" or
// "/"), or after a drive "X:".
std::size_t LastPartStart(std::string_view path);

// True when the name reaches a device or a part of a file rather than a file
// on a disk:
// - its last part is a device in any directory: CON, PRN, AUX, NUL, CONIN$,
//   CONOUT$, COM1 to COM9 and LPT1 to LPT9 (with the superscripts ¹ ² ³ as
//   digits too), in any case, with or without an extension, trailing blanks
//   or dots;
// - it is a device path ("\\.\NUL", "//./COM1"), or a "\\?\" or "\??\" path
//   that is neither a drive's ("\\?\C:\"), a share's ("\\?\UNC\") nor a
//   volume's ("\\?\Volume{...}");
// - it holds a colon anywhere but right after its drive letter: "LPT1:",
//   "NUL:", or the stream of a file ("X.QRN:s").
// The name is UTF-8.
bool IsDeviceOrStreamName(std::string_view path);

}  // namespace platform
