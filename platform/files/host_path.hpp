// SPDX-License-Identifier: MIT
#pragma once
// DOS-style names as the user types them, translated to names on the host.
//
// - "\" and "/" both separate directories;
// - a drive prefix "X:" is dropped ("C:\APP\X.QRN" is /APP/X.QRN, "C:X.QRN"
//   is X.QRN in the current directory);
// - bytes of 128 and above are code page 437 characters and become UTF-8;
// - a name that does not exist as typed is looked up one path part at a time
//   without regard to case, so CLOCK.BIN finds clock.bin; where a part is not
//   found the rest stays as typed, so a new file is created with the name as
//   typed.

#include <string>
#include <string_view>

namespace platform {

// The host path for a DOS-style name. An empty name gives an empty path,
// which names no file.
std::string HostPath(std::string_view dos_name);

}  // namespace platform
