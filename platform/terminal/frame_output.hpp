// SPDX-License-Identifier: MIT
#pragma once
// One frame, one write. Curses writes an update in many small pieces: it
// flushes at every cursor movement until the screen has been given back
// once, and whenever its buffer (sized after the terminal at the start) is
// full. Over a slow link each piece may travel on its own, and the user
// sees the frame build up. While a Frame lives, the descriptor that curses
// writes to refers to a file in memory; when it ends, the descriptor is the
// terminal's again and the frame goes to the terminal in one write.
//
// Nothing but output may happen while a Frame lives: curses reads the
// terminal's modes and size through the same descriptor.

#include <string>

namespace platform {

class FrameOutput {
  public:
    // curses_fd is the descriptor that curses writes to, a duplicate of
    // terminal_fd that is its alone. Where no file in memory can be made, or
    // the file size limit leaves no room for one, frames reach the terminal
    // as curses writes them.
    FrameOutput(int curses_fd, int terminal_fd);
    ~FrameOutput();
    FrameOutput(const FrameOutput&) = delete;
    FrameOutput& operator=(const FrameOutput&) = delete;

    // Gathers what curses writes until it ends. A Frame begun while another
    // lives adds to that one, which sends both.
    class Frame {
      public:
        explicit Frame(FrameOutput& output);
        ~Frame();
        Frame(const Frame&) = delete;
        Frame& operator=(const Frame&) = delete;

      private:
        FrameOutput& output_;
    };

  private:
    void begin();
    void end();

    int curses_fd_;
    int terminal_fd_;
    int memory_ = -1;  // the file in memory, -1 for none
    int depth_ = 0;    // Frames alive
    std::string bytes_;
};

}  // namespace platform
