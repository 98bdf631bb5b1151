// SPDX-License-Identifier: MIT
#include "platform/terminal/glyph_fallback.hpp"

#include <string_view>

namespace platform {
namespace {

// Bytes 0x00-0x1F: smileys, card suits, arrows and other symbols.
constexpr std::string_view kLowAscii = " oo*****#oooodd*><|!PS-|^v><L-^v";

// Bytes 0x80-0xFF. Line and block characters are given their nearest ASCII
// shape for terminals whose line-drawing set lacks them.
constexpr std::string_view kHighAscii =
    "CueaaaaceeeiiiAA"   // 80
    "EaAooouuyOUc#YPf"   // 90
    "aiounNao?--%%!<>"   // A0
    "###|+++++|++++++"   // B0
    "++++-++++++++=++"   // C0
    "++++++++++++####"   // D0
    "aBGpSsutFOOd8fen"   // E0
    "=+><||/~o..xn2# ";  // F0

// acsc letters: x vertical, q horizontal, l k m j corners (upper left, upper
// right, lower left, lower right), t u w v tees (pointing right, left, down,
// up), n cross, a checker board, 0 solid block.
constexpr std::string_view kBoxAcs =
    "aaaxuuukkuxkjjjk"   // B0
    "mvwtqnttmlvwtqnv"   // C0
    "vwwmmllnnjl00000";  // D0

static_assert(kLowAscii.size() == 32 && kHighAscii.size() == 128 && kBoxAcs.size() == 48);

}  // namespace

char AcsCode(std::uint8_t byte) {
    if (byte >= 0xB0 && byte <= 0xDF)
        return kBoxAcs[byte - 0xB0];
    switch (byte) {
        case 0x04:
            return '`';  // diamond
        case 0x07:
            return '~';  // bullet
        case 0x10:
            return '+';  // right arrow
        case 0x11:
            return ',';  // left arrow
        case 0x18:
            return '-';  // up arrow
        case 0x19:
            return '.';  // down arrow
        case 0x1A:
            return '+';
        case 0x1B:
            return ',';
        case 0x1E:
            return '-';
        case 0x1F:
            return '.';
        case 0x9C:
            return '}';  // pound sign
        case 0xE3:
            return '{';  // pi
        case 0xF1:
            return 'g';  // plus/minus
        case 0xF2:
            return 'z';  // greater or equal
        case 0xF3:
            return 'y';  // less or equal
        case 0xF8:
            return 'f';  // degree
        case 0xF9:
            return '~';
        case 0xFE:
            return '0';
        default:
            return 0;
    }
}

char AsciiStandIn(std::uint8_t byte) {
    if (byte < 0x20)
        return kLowAscii[byte];
    if (byte < 0x7F)
        return static_cast<char>(byte);
    if (byte == 0x7F)
        return '^';
    return kHighAscii[byte - 0x80];
}

}  // namespace platform
