// SPDX-License-Identifier: MIT
// Reading an input file in pieces, the same on every system: what differs
// (opening, one piece, the size) is in input_file.cpp and its Windows side.
#include "platform/files/input_file.hpp"

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace platform {
namespace {

// What is reserved for a file's text at once, from the size the system
// gives: a file that claims to be huge (a sparse one, of zeros) gets no more
// until its bytes arrive.
constexpr std::size_t kMostReservedAtOnce = 64 * 1024 * 1024;

}  // namespace

ReadStatus InputFile::readUpTo(std::string& bytes, std::size_t limit,
                               const BetweenPieces& between) {
    ReadStatus status;
    if (!fd_)
        return {ReadEnd::Failed, EBADF};
    while (bytes.size() < limit) {
        if (readPiece(bytes, limit - bytes.size(), status) <= 0)
            break;
        if (between && bytes.size() < limit)
            between();
    }
    return status;
}

ReadStatus InputFile::readText(std::string& text, const BetweenPieces& between) {
    ReadStatus status;
    if (!fd_)
        return {ReadEnd::Failed, EBADF};
    // Room for the size the system gives and the read that finds the end,
    // so that a file read whole is held without a spare copy.
    // A pseudo-file gives no size: a piece then.
    const std::size_t size = sizeHint();
    text.reserve(text.size() + (size > 0 ? std::min(size, kMostReservedAtOnce) + 1 : kPieceSize));
    while (true) {
        const std::size_t before = text.size();
        const std::size_t room = text.capacity() - before;
        if (readPiece(text, room > 0 ? room : kPieceSize, status) <= 0)
            break;
        const void* zero = std::memchr(text.data() + before, '\0', text.size() - before);
        if (zero != nullptr) {
            text.resize(static_cast<std::size_t>(static_cast<const char*>(zero) - text.data()));
            break;
        }
        if (between)
            between();
    }
    return status;
}

}  // namespace platform
