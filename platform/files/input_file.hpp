// SPDX-License-Identifier: MIT
#pragma once
// An input file: opened only when it is a regular file, read without ever
// waiting, in pieces, with a check between the pieces that may end the
// program (Ctrl-C, say) while a long file is read.

#include <cstddef>
#include <functional>
#include <string>

#include "platform/files/file_descriptor.hpp"
#include "platform/files/file_identity.hpp"

namespace platform {

// How a read ended.
enum class ReadEnd {
    Done,        // the end of the file, or as far as was asked
    WouldBlock,  // the file has nothing now and would make the reader wait
    Failed,      // the system refused; the error says why
};

struct ReadStatus {
    ReadEnd end = ReadEnd::Done;
    int system_error = 0;  // errno, for WouldBlock and Failed

    bool done() const { return end == ReadEnd::Done; }
};

// Called between the pieces of a read; it may end the program (throw, or end
// it by a signal), and the read then goes no further.
using BetweenPieces = std::function<void()>;

class InputFile {
  public:
    // The size of a piece: a read between two checks.
    static constexpr std::size_t kPieceSize = 256 * 1024;

    // Opens a host path for reading. The path is walked as HoldLastName
    // walks it, so that it may be of any length and its links are followed
    // by the same rules as the module's; a link of /proc (/dev/fd/N) is
    // followed by the kernel, to the file that it stands for. Only a regular
    // file is opened (a link to one counts): a directory, device, terminal,
    // pipe or socket,
    // and a pseudo-file of proc or sys, is refused before it is opened, and
    // again by what was opened, so that nothing can block the program, read
    // the user's keys as data or take what the kernel holds for others. The
    // file stays non-blocking: a pseudo-file that the system calls regular
    // but that has nothing to give makes a read end as WouldBlock at once.
    // An empty path names no file. Check isOpen(); error() says why not.
    static InputFile open(const std::string& host_path);
#ifndef _WIN32
    // As open, with between_looks run once the file has been looked at and
    // before it is opened: for a test that puts another file in its place.
    static InputFile open(const std::string& host_path, const std::function<void()>& between_looks);
#endif

    // No file.
    InputFile() = default;
    // Takes over a descriptor as it stands, to be read as an input file.
    explicit InputFile(FileDescriptor fd) : fd_(std::move(fd)) {}

    bool isOpen() const {
        return fd_.valid();
    }
    // errno of the failed open; 0 while the file is open.
    int error() const {
        return error_;
    }
    int fd() const {
        return fd_.get();
    }
    // The file that is open.
    FileIdentity identity() const {
        return identity_;
    }

    // Appends what the file holds from where the last read ended, until
    // `bytes` holds `limit` bytes or the file ends.
    ReadStatus readUpTo(std::string& bytes, std::size_t limit, const BetweenPieces& between = {});

    // Appends the file's text: up to its first zero byte, which ends the text
    // and the read, or to its end.
    ReadStatus readText(std::string& text, const BetweenPieces& between = {});

    // Closes the file.
    void close() {
        fd_.reset();
    }

  private:
    InputFile(FileDescriptor fd, int error, FileIdentity identity)
        : fd_(std::move(fd)), error_(error), identity_(identity) {}

    // Reads one piece of at most `room` bytes to the end of `bytes`; the
    // bytes that came (0 at the end of the file), or -1.
    long readPiece(std::string& bytes, std::size_t room, ReadStatus& status);
    // The size the system gives for the file; 0 when it gives none (a
    // pseudo-file).
    std::size_t sizeHint() const;

    FileDescriptor fd_;
    int error_ = 0;
    FileIdentity identity_;
};

}  // namespace platform
