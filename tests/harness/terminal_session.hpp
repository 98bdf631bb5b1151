// SPDX-License-Identifier: MIT
#pragma once
// Runs a program in a pseudo-terminal and reads its screen through libvterm,
// a real terminal emulator: characters, colours and the cursor, as a user's
// terminal would show them. Waiting is by polling for an expected state, and
// ends early when the program is still and the state is not there; never by
// fixed sleeps.

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace harness {

using namespace std::chrono_literals;

// How long a wait goes on before it fails. It bounds only a failure, and
// only where the program is not seen still (see waitFor): a wait ends as
// soon as what it waits for is there, so it is set far above what a machine
// of two busy cores takes to start a program and draw it.
inline constexpr std::chrono::milliseconds kWaitLimit = 20s;

struct SessionOptions {
    int rows = 25;
    int cols = 80;
    std::string cwd;                     // empty: the current directory
    std::vector<std::string> args;       // arguments after the program name
    std::vector<std::string> extra_env;  // "NAME=value", added to the defaults
    // Defaults: TERM=xterm-256color, LANG=C.UTF-8, LC_ALL=C.UTF-8.

    // Runs the program as a job of a small job-control shell that the
    // harness starts in the pseudo-terminal. The shell leads the terminal's
    // session, the program has a process group of its own, and the
    // terminal's foreground moves between the two as it does under a shell:
    // to the shell when the program stops, to the program on foreground().
    bool job_control = false;
    // With job_control: the program starts in the background ("program &"),
    // the shell keeping the terminal.
    bool background = false;
};

// A cell of the terminal, rows and columns from 1.
struct Place {
    int row = 0, col = 0;
    bool operator==(const Place&) const = default;
};

struct CellView {
    std::string text;  // the character as UTF-8 ("" for an empty cell is " ")
    // Colours set by index (0-15, 0-255) read back as that index; a direct
    // RGB colour reads back as the nearest of the 16 basic colours.
    int fg = -1;  // palette index 0..255 of the foreground, -1 default
    int bg = -1;  // palette index of the background, -1 default
    bool bold = false;
    bool reverse = false;
};

// Key sequences as xterm sends them.
namespace keys {
inline constexpr std::string_view kTab = "\t";
inline constexpr std::string_view kBackTab = "\x1b[Z";
inline constexpr std::string_view kEnter = "\r";
inline constexpr std::string_view kUp = "\x1b[A";
inline constexpr std::string_view kDown = "\x1b[B";
inline constexpr std::string_view kRight = "\x1b[C";
inline constexpr std::string_view kLeft = "\x1b[D";
inline constexpr std::string_view kHome = "\x1b[H";
inline constexpr std::string_view kEnd = "\x1b[F";
inline constexpr std::string_view kPageUp = "\x1b[5~";
inline constexpr std::string_view kPageDown = "\x1b[6~";
inline constexpr std::string_view kDelete = "\x1b[3~";
inline constexpr std::string_view kInsert = "\x1b[2~";
inline constexpr std::string_view kBackspace = "\x7f";
inline constexpr std::string_view kF1 = "\x1bOP";
inline constexpr std::string_view kCtrlC = "\x03";
inline constexpr std::string_view kSpace = " ";
}  // namespace keys

class TerminalSession {
  public:
    TerminalSession(std::string program, SessionOptions options = {});
    ~TerminalSession();  // ends the program if it still runs
    TerminalSession(const TerminalSession&) = delete;
    TerminalSession& operator=(const TerminalSession&) = delete;

    // Sends bytes as typed (see keys::). A lone cursor key (Up, Down, Left,
    // Right, Home, End) is sent as the terminal would in the cursor key mode
    // the program has set: "\x1bOA" for Up in application mode.
    void send(std::string_view bytes);
    // A mouse click (SGR 1006 encoding), at 1-based terminal row and column.
    void click(int row, int col);
    void click(Place place) { click(place.row, place.col); }
    void resize(int rows, int cols);

    // Reads what the program has written so far, without waiting.
    void pump();
    // From now on the terminal reads nothing the program writes, as a frozen
    // emulator or a stalled connection: once the pseudo-terminal's buffer is
    // full, the program's writes block. Keys and resizes still reach it; the
    // screen stays as it was, and waits end only on what needs no output
    // (waitExit on the program's end).
    void stopReading();
    // After stopReading: resizes the terminal back and forth, each size drawn
    // whole, until the program sleeps in a write that the terminal never
    // takes. nullopt where the system does not show where a process sleeps
    // (/proc/PID/syscall); false when it has not blocked by the timeout.
    std::optional<bool> resizeUntilBlocked(std::chrono::milliseconds timeout = kWaitLimit);

    // How a wait ended: what it waited for held; the program is still and
    // it does not hold; the timeout passed.
    enum class WaitEnd { Held, Still, TimedOut };
    // Polls until pred holds. A wait ends early, with false, once the program
    // is still and pred does not hold: the program sleeps waiting for input
    // from its terminal, with none unread and none of its output unread, so
    // the screen stays as it is until the test acts. A program that sleeps
    // on anything else (a timer, a pipe, a file, a child) is not still, and
    // the wait goes on to its timeout.
    bool waitFor(const std::function<bool(const TerminalSession&)>& pred,
                 std::chrono::milliseconds timeout = kWaitLimit);
    WaitEnd waitUntil(const std::function<bool(const TerminalSession&)>& pred,
                      std::chrono::milliseconds timeout = kWaitLimit);
    // Waits until the program is still; false when it is not in time.
    bool waitUntilStill(std::chrono::milliseconds timeout = kWaitLimit);
    // Polls until the text (UTF-8) stands at (row, col) of the terminal.
    bool waitForText(int row, int col, std::string_view text,
                     std::chrono::milliseconds timeout = kWaitLimit);
    // Polls until the text stands anywhere on the screen.
    bool waitForAnywhere(std::string_view text, std::chrono::milliseconds timeout = kWaitLimit);

    // The screen as the terminal shows it (rows and columns from 1).
    std::string rowText(int row) const;  // UTF-8, trailing blanks kept
    std::string text(int row, int col, int length) const;
    // Where the text (UTF-8, within one row) stands: the first place in
    // reading order, or every place.
    std::optional<Place> find(std::string_view text) const;
    std::vector<Place> findAll(std::string_view text) const;
    CellView cell(int row, int col) const;
    int cursorRow() const;
    int cursorCol() const;
    bool cursorVisible() const;
    bool altScreen() const;      // whether the alternate screen is active
    bool mouseTracking() const;  // whether the program has mouse reports on
    // Whether the terminal's input modes are those of a shell's prompt: lines
    // edited and echoed, Ctrl-C a signal (as after a program gave it back).
    bool lineMode() const;
    std::string screenDump() const;  // every row, numbered, for failure messages
    int rows() const;
    int cols() const;
    int pid() const;  // the program's process id (it leads its own process group)

    // Bytes the program has written to the terminal since the last reset.
    std::uint64_t bytesReceived() const;
    void resetByteCount();

    // Waits for the program to end; its exit code, or 128 + signal number,
    // or nullopt when it still runs after the timeout.
    std::optional<int> waitExit(std::chrono::milliseconds timeout = kWaitLimit);
    bool running();
    // Hangs the terminal up, as a closed terminal window or a dropped line
    // does: the master side closes, the program's reads end.
    void hangUp();

    // Job control (SessionOptions::job_control). The shell behaves as an
    // interactive shell with a line editor: while it holds the terminal, the
    // terminal is in its prompt's modes (keys one by one, no echo), and it
    // hands the terminal to the program in the modes it had at the start.
    // When the program stops, the shell notes the terminal's modes as the
    // program left them, takes the foreground, sets its prompt's modes and
    // writes "[1]+  Stopped" on a line of its own.
    //
    // Waits until the program has stopped (since the last foreground()).
    bool waitStopped(std::chrono::milliseconds timeout = kWaitLimit);
    bool stopped();
    // Whether the terminal's modes were those of a shell's prompt (see
    // lineMode) when the program stopped, before the shell put back its own.
    bool lineModeAtStop() const;
    // As a shell's fg: the shell's modes of the start, the terminal's
    // foreground to the program's process group, then SIGCONT to the group.
    void foreground();

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace harness
