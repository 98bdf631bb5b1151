// SPDX-License-Identifier: MIT
#pragma once
// The code page 437 bytes that frames, marks and arrows are drawn with,
// named once for the window service and the screens built on it.

#include <cstdint>

namespace platform::glyph {

inline constexpr std::uint8_t kFullBlock = 0xDB;          // █
inline constexpr std::uint8_t kLowerHalfBlock = 0xDC;     // ▄
inline constexpr std::uint8_t kDoubleHorizontal = 0xCD;   // ═
inline constexpr std::uint8_t kDoubleVertical = 0xBA;     // ║
inline constexpr std::uint8_t kDoubleTopLeft = 0xC9;      // ╔
inline constexpr std::uint8_t kDoubleTopRight = 0xBB;     // ╗
inline constexpr std::uint8_t kDoubleBottomLeft = 0xC8;   // ╚
inline constexpr std::uint8_t kDoubleBottomRight = 0xBC;  // ╝
inline constexpr std::uint8_t kDoubleTeeRight = 0xCC;     // ╠
inline constexpr std::uint8_t kDoubleTeeLeft = 0xB9;      // ╣
inline constexpr std::uint8_t kCheckMark = 0xFB;          // √
inline constexpr std::uint8_t kArrowUp = 0x18;            // ↑
inline constexpr std::uint8_t kArrowDown = 0x19;          // ↓

}  // namespace platform::glyph
