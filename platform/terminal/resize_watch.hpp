// SPDX-License-Identifier: MIT
#pragma once
// Tells a wait for input that the terminal has been resized.
//
// curses notices a SIGWINCH only inside its own calls: one that arrives
// after the last of them and before the program blocks in a read is not seen
// until the next key comes. The watch chains a handler of its own after the
// one installed before it (curses's) that writes a byte into a pipe; a wait
// that polls the pipe beside the terminal's input wakes up for every resize.

namespace platform {

class ResizeWatch {
  public:
    ResizeWatch();   // installs the handler; the pipe's read end is fd()
    ~ResizeWatch();  // puts the handler of before back and closes the pipe
    ResizeWatch(const ResizeWatch&) = delete;
    ResizeWatch& operator=(const ResizeWatch&) = delete;

    // The end to poll for reading; -1 when no pipe could be made.
    int fd() const { return read_; }
    // Reads what the handler wrote; true when a resize came since last time.
    bool drain() const;

  private:
    int read_ = -1;
    int write_ = -1;
};

}  // namespace platform
