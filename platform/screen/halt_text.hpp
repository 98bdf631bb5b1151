// SPDX-License-Identifier: MIT
#pragma once
// Breaking the halt window's message into the lines of its scrolling area.

#include <string>
#include <string_view>
#include <vector>

namespace platform {

inline constexpr std::size_t kHaltTextCols = 45;

// The lines of a halt message, each at most 45 bytes. Trailing blanks are
// cut first. A text of at most 44 bytes without CR or LF is one line,
// centred in 45 columns (leading blanks added). Otherwise every CR, LF or
// CR LF pair starts a new line, and a line longer than 45 is broken at its
// last blank or tab within the first 46 bytes (the blanks and tabs at the
// break are dropped); a word longer than 45 is cut hard. A tab left inside
// a line is shown as a blank.
std::vector<std::string> LayoutHaltText(std::string_view text);

}  // namespace platform
