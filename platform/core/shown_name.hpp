// SPDX-License-Identifier: MIT
#pragma once
// Names as a message may show them on the terminal.

#include <string>
#include <string_view>

namespace platform {

// A name as it may be shown in a message on the terminal: UTF-8 as it
// stands; control characters (C0, DEL and C1) and bytes that are not UTF-8
// as \xHH, so that none reaches the terminal raw; the characters that
// reorder or break a line (Unicode's format characters, U+2028, U+2029) as
// \u{202e}.
std::string ShownName(std::string_view arg);

// C0 controls, DEL and the C1 controls.
bool IsControlCodePoint(char32_t ch);

}  // namespace platform
