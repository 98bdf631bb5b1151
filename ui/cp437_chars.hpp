#pragma once
// The code page 437 bytes that the program's frames are drawn with.

#include <cstdint>

namespace ui::cp437 {

inline constexpr std::uint8_t kFullBlock = 0xDB;
inline constexpr std::uint8_t kLowerHalfBlock = 0xDC;
inline constexpr std::uint8_t kDoubleHorizontal = 0xCD;

}  // namespace ui::cp437
