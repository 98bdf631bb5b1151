// SPDX-License-Identifier: MIT
#pragma once
// The attribute bytes of the program's own screens. The frames and the
// backgrounds are fixed by the screens' layouts; the fields share one look
// across the main form and the file selection dialog.

#include "platform/screen/screen.hpp"

namespace ui::colours {

using platform::Attr;

inline constexpr Attr kBand = 0x17;             // light grey on blue
inline constexpr Attr kTitleBackground = 0x30;  // black on cyan
inline constexpr Attr kFormBackground = 0x70;   // black on light grey
inline constexpr Attr kFormBorder = 0x71;       // blue on light grey
inline constexpr Attr kFormSeparator = 0x78;    // dark grey on light grey

inline constexpr Attr kEntry = 0x1F;          // white on blue
inline constexpr Attr kEntryFocus = 0x1E;     // yellow on blue
inline constexpr Attr kList = 0x17;           // light grey on blue
inline constexpr Attr kListHighlight = 0x3F;  // white on cyan
inline constexpr Attr kButton = 0x30;         // black on cyan
inline constexpr Attr kButtonFocus = 0x1F;    // white on blue
inline constexpr Attr kCheckBox = 0x70;       // as the form
inline constexpr Attr kCheckBoxFocus = 0x1F;  // white on blue

}  // namespace ui::colours
