// SPDX-License-Identifier: MIT
#include "platform/terminal/open_terminal.hpp"

#include <curses.h>
#include <fcntl.h>
#include <langinfo.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <term.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/core/cp437.hpp"
#include "platform/core/shown_name.hpp"
#include "platform/core/write_all.hpp"
#include "platform/screen/click_counter.hpp"
#include "platform/screen/key_bindings.hpp"
#include "platform/screen/placement.hpp"
#include "platform/terminal/colour_pairs.hpp"
#include "platform/terminal/frame_output.hpp"
#include "platform/terminal/glyph_fallback.hpp"
#include "platform/terminal/job_signals.hpp"
#include "platform/terminal/key_decoder.hpp"
#include "platform/terminal/resize_watch.hpp"
#include "platform/terminal/sgr_mouse.hpp"
#include "platform/terminal/terminal_guard.hpp"

namespace platform {
namespace {

// A terminfo string without its padding specifications ("$<5>"), which
// only tputs understands; empty when the terminal lacks the capability.
std::string Capability(const char* name) {
    const char* s = tigetstr(name);
    if (s == nullptr || s == reinterpret_cast<const char*>(-1))
        return {};
    std::string out;
    for (const char* p = s; *p != '\0'; ++p) {
        if (p[0] == '$' && p[1] == '<') {
            const char* end = std::strchr(p, '>');
            if (end != nullptr) {
                p = end;
                continue;
            }
        }
        out += *p;
    }
    return out;
}

// Mouse tracking on or off: the terminal's own string if it has one (XM),
// then xterm's normal tracking with SGR reports, one mode per sequence. XM
// sets both modes in one sequence ("\e[?1006;1000h"), which not every
// terminal takes whole (libvterm's take only the first mode).
std::string MouseTracking(bool on) {
    std::string out;
    const std::string xm = Capability("XM");
    if (!xm.empty()) {
        if (const char* s = tiparm(xm.c_str(), on ? 1 : 0))
            out = s;
    }
    out += on ? "\x1b[?1000h\x1b[?1006h" : "\x1b[?1006l\x1b[?1000l";
    return out;
}

// The bytes that give the terminal back: attributes reset, mouse tracking
// off, cursor shown, keypad off, alternate screen left.
std::string ResetBytes(bool mouse) {
    std::string reset = Capability("sgr0");
    if (mouse)
        reset += MouseTracking(false);
    reset += Capability("cnorm");
    reset += Capability("rmkx");
    reset += Capability("rmcup");
    return reset;
}

bool LocaleIsUtf8() {
    const char* codeset = nl_langinfo(CODESET);
    return codeset != nullptr &&
           (std::strcmp(codeset, "UTF-8") == 0 || std::strcmp(codeset, "utf8") == 0);
}

// Refuses, before anything is written, a terminal type that terminfo does
// not know or that cannot place the cursor (dumb, a printing terminal):
// curses would take such a terminal over and fill it with blank lines.
void CheckTerminalType(const char* term_name) {
    int status = 0;
    if (setupterm(term_name, STDOUT_FILENO, &status) != OK) {
        // Most often a newer emulator's own type (xterm-kitty, alacritty)
        // on a system that has only the common descriptions.
        throw TerminalUnavailable("no description of the terminal type '" + ShownName(term_name) +
                                  "' is installed: set TERM to a type that has one "
                                  "(e.g. TERM=xterm-256color) or install more descriptions "
                                  "(ncurses-term on Debian)");
    }
    const bool addressable = !Capability("cup").empty() && tigetflag("hc") <= 0;
    del_curterm(cur_term);
    if (!addressable) {
        throw TerminalUnavailable("the terminal type '" + ShownName(term_name) +
                                  "' cannot place the cursor");
    }
}

// The sequences of the cursor and editing keys that the terminal's
// description names, for terminals that send other ones than xterm's.
std::vector<KeySequence> TerminfoKeys() {
    static constexpr struct {
        const char* name;
        Key key;
    } kCaps[] = {
        {"kcuu1", Key::Up},     {"kcud1", Key::Down},    {"kcub1", Key::Left},
        {"kcuf1", Key::Right},  {"khome", Key::Home},    {"kend", Key::End},
        {"kpp", Key::PageUp},   {"knp", Key::PageDown},  {"kdch1", Key::Delete},
        {"kich1", Key::Insert}, {"kbs", Key::Backspace}, {"kcbt", Key::BackTab},
        {"kent", Key::Enter},   {"kf1", Key::F1},
    };
    std::vector<KeySequence> out;
    for (const auto& cap : kCaps) {
        if (std::string bytes = Capability(cap.name); !bytes.empty())
            out.push_back({std::move(bytes), cap.key});
    }
    return out;
}

// How long the start of a key's sequence (or of a character) waits for its
// rest before it is dropped. Esc alone means nothing, so the wait costs
// nothing the user sees; it only has to outlast the gaps of a slow link.
constexpr auto kPartWait = std::chrono::seconds(3);

class CursesTerminal final : public Terminal {
  public:
    CursesTerminal();
    ~CursesTerminal() override;

    void present(const Screen& screen) override;
    Event waitEvent() override;
    void beep() override;
    void checkInterrupt() override;

  private:
    std::optional<Event> pendingEvent();
    // Waits up to timeout_ms (-1 without end) for input, a resize or a job
    // signal; acts on a resize and reads the input that waits. Whether
    // bytes were read.
    bool pollInput(int timeout_ms);
    void layout();  // after a resize: centre, or ask for a larger terminal
    // Lays the screen out again, unless the terminal has the size it had
    // then: a resize is reported both by curses and by the resize watch.
    void layoutIfResized();
    void drawAll();      // every cell of the last screen presented
    void drawChanged();  // the cells that differ from those drawn before
    void drawCell(int row, int col, const Cell& cell);
    void placeCursor();
    void actOnJobSignals();
    void suspend();    // gives the terminal back, stops, and takes it again
    void takeAgain();  // after the job went on: modes, mouse, the whole screen
    void setMouseTracking(bool on);
    std::optional<Event> mouseEvent(const SgrMouse& report);

    enum class MouseMode { None, Sgr, Curses };

    struct FileCloser {
        void operator()(std::FILE* f) const { std::fclose(f); }
    };
    std::unique_ptr<std::FILE, FileCloser> curses_out_;  // curses's own copy of the terminal
    std::unique_ptr<FrameOutput> frames_;
    SCREEN* term_ = nullptr;
    MouseMode mouse_ = MouseMode::None;
    std::unique_ptr<TerminalGuard> guard_;
    std::unique_ptr<ResizeWatch> resize_;
    std::unique_ptr<JobSignals> job_;
    std::string reset_;     // the bytes that give the terminal back
    int suspend_key_ = -1;  // the terminal's suspend character, -1 for none
    std::optional<KeyDecoder> keys_;
    std::chrono::steady_clock::time_point last_read_;  // when bytes last came
    std::optional<ColourPairs> pairs_;
    bool utf8_ = false;
    Placement place_;    // where the screen stands in the terminal
    int laid_rows_ = 0;  // the terminal's size when the screen was last laid out
    int laid_cols_ = 0;
    int cursor_shown_ = -1;  // curs_set state: -1 unknown, 0 hidden, 1 shown
    Screen wanted_;          // the screen as last presented
    Screen drawn_;           // the cells as they stand in the curses window
    bool drawn_valid_ = false;
    std::deque<Event> queued_;  // read by checkInterrupt, for waitEvent
    ClickCounter clicks_;
};

CursesTerminal::CursesTerminal() {
    if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO)) {
        throw TerminalUnavailable("standard input and output must be a terminal");
    }
    // Started in the background ("xpklink &"), the terminal is the shell's
    // until the job is brought to the foreground: its modes now are not
    // those to give back, and nothing may be drawn yet.
    if (!WaitForForeground(STDIN_FILENO)) {
        throw TerminalUnavailable(
            "the terminal belongs to another job, and no shell can bring "
            "this one to the foreground");
    }
    termios saved{};
    if (tcgetattr(STDIN_FILENO, &saved) != 0) {
        throw TerminalUnavailable(std::string("cannot read the terminal's modes: ") +
                                  std::strerror(errno));
    }
    std::setlocale(LC_ALL, "");
    utf8_ = LocaleIsUtf8();
    const char* term_name = std::getenv("TERM");
    if (term_name == nullptr || *term_name == '\0') {
        throw TerminalUnavailable(
            "the terminal type is unknown: set TERM (e.g. TERM=xterm-256color)");
    }
    CheckTerminalType(term_name);
    job_ = std::make_unique<JobSignals>();  // before curses, which then leaves SIGTSTP alone
    // The size is the terminal's own, asked of the system: LINES and COLUMNS
    // left in the environment would fix a size that resizes never change.
    use_env(FALSE);
    use_tioctl(TRUE);
    // Curses writes to a descriptor of its own, which FrameOutput points at
    // a file in memory while a frame is drawn.
    const int curses_fd = fcntl(STDOUT_FILENO, F_DUPFD_CLOEXEC, 3);
    if (curses_fd >= 0) {
        curses_out_.reset(fdopen(curses_fd, "w"));
        if (!curses_out_)
            close(curses_fd);
    }
    if (!curses_out_) {
        throw TerminalUnavailable(std::string("cannot write to the terminal: ") +
                                  std::strerror(errno));
    }
    term_ = newterm(nullptr, curses_out_.get(), stdin);
    if (term_ == nullptr) {
        throw TerminalUnavailable(std::string("cannot use the terminal type '") + term_name + "'");
    }
    frames_ = std::make_unique<FrameOutput>(curses_fd, STDOUT_FILENO);
    // An update is drawn whole, even while keys wait to be read: the next
    // frame shows their effect.
    typeahead(-1);
    const std::string kmous = Capability("kmous");
    mouse_ =
        !kmous.empty() ? (kmous == "\x1b[<" ? MouseMode::Sgr : MouseMode::Curses) : MouseMode::None;
    reset_ = ResetBytes(mouse_ != MouseMode::None);
    guard_ = std::make_unique<TerminalGuard>(STDOUT_FILENO, saved, reset_);
    if (saved.c_cc[VSUSP] != _POSIX_VDISABLE)
        suspend_key_ = saved.c_cc[VSUSP];
    // The terminal's input is read here, not by curses: curses would type
    // the pieces of a key's sequence that arrive apart, and reads bytes that
    // make no character as if the terminal had gone.
    keys_.emplace(KeyDecoder::Options{utf8_, suspend_key_, TerminfoKeys()});

    resize_ = std::make_unique<ResizeWatch>();  // after curses's own handler
    job_->arm();
    raw();
    noecho();
    nonl();
    keypad(stdscr, TRUE);  // the keypad's transmit mode, whose keys the decoder knows
    const FrameOutput::Frame first(*frames_);  // mouse tracking, colours and the screen
    setMouseTracking(true);

    // NO_COLOR set and not empty asks for the scheme of a terminal without
    // colours, whatever this one can show.
    const char* no_colour = std::getenv("NO_COLOR");
    const bool colours_wanted = no_colour == nullptr || *no_colour == '\0';
    ColourMode mode = ColourMode::Mono;
    if (colours_wanted && has_colors() && start_color() == OK) {
        if (COLORS >= 16 && COLOR_PAIRS > 256) {
            mode = ColourMode::Sixteen;
        } else if (COLORS >= 8) {
            mode = ColourMode::Eight;
        }
    }
    pairs_.emplace(mode, mode == ColourMode::Mono ? 1 : COLOR_PAIRS);
    layout();
}

CursesTerminal::~CursesTerminal() {
    job_.reset();
    resize_.reset();
    endwin();
    if (mouse_ == MouseMode::Sgr)
        WriteAll(STDOUT_FILENO, MouseTracking(false));
    delscreen(term_);
    frames_.reset();
    curses_out_.reset();
    guard_.reset();  // puts the signal handlers of before back
}

void CursesTerminal::setMouseTracking(bool on) {
    if (mouse_ == MouseMode::Sgr) {
        // Written where curses writes, with the frame being drawn if any:
        // putp would leave it in a stdio buffer that curses never flushes,
        // so tracking would start only after the program had ended.
        WriteAll(fileno(curses_out_.get()), MouseTracking(on));
    } else if (mouse_ == MouseMode::Curses) {
        mousemask(on ? BUTTON1_PRESSED | BUTTON4_PRESSED | BUTTON5_PRESSED : 0, nullptr);
    }
}

// Suspended (Ctrl-Z, SIGTSTP), the terminal is given back as at the end:
// curses's modes of before, the main screen, the cursor, and the reset bytes
// for what curses does not know of, mouse tracking among them. The job then
// stops; once it goes on, the terminal is taken again.
void CursesTerminal::suspend() {
    setMouseTracking(false);
    endwin();
    WriteAll(STDOUT_FILENO, reset_);
    job_->stopJob();
    job_->take();  // the SIGCONT that let it go on
    takeAgain();
}

// The job goes on, after a suspension or a stop that could not be caught
// (SIGSTOP), perhaps in the background. Meanwhile the shell has had the
// terminal: its own modes, its own lines written over the screen. Once in
// the foreground the terminal is the program's again, drawn whole.
void CursesTerminal::takeAgain() {
    if (!WaitForForeground(STDIN_FILENO))
        TerminalGuard::endBySignal(SIGHUP);  // no shell will ever give it back
    if (!isendwin())
        endwin();
    // Curses takes the terminal again: its modes (outside a frame, since it
    // sets them through the descriptor that it writes to), the alternate
    // screen, keypad. It would draw the screen of before there; blank, the
    // screen is drawn once, in the frame below.
    erase();
    refresh();
    const FrameOutput::Frame frame(*frames_);
    setMouseTracking(true);
    winsize ws{};
    if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &ws) == 0 && ws.ws_row > 0 && ws.ws_col > 0 &&
        (ws.ws_row != LINES || ws.ws_col != COLS)) {
        resize_term(ws.ws_row, ws.ws_col);
    }
    cursor_shown_ = -1;
    layout();
}

void CursesTerminal::actOnJobSignals() {
    const JobSignals::Noted noted = job_->take();
    if (noted.stop) {
        suspend();
    } else if (noted.continued) {
        takeAgain();
    }
}

void CursesTerminal::layout() {
    const FrameOutput::Frame frame(*frames_);
    laid_rows_ = LINES;
    laid_cols_ = COLS;
    place_ = Placement::of(LINES, COLS);
    attr_set(A_NORMAL, 0, nullptr);
    clear();
    drawn_valid_ = false;
    if (place_.fits) {
        drawAll();
        placeCursor();
    } else {
        const std::string request = "Please enlarge the terminal to " +
                                    std::to_string(Placement::kMinCols) + "x" +
                                    std::to_string(Placement::kMinRows) + " (now " +
                                    std::to_string(COLS) + "x" + std::to_string(LINES) + ")";
        const int width = static_cast<int>(request.size());
        mvaddnstr(LINES / 2, width < COLS ? (COLS - width) / 2 : 0, request.c_str(), COLS);
        if (cursor_shown_ != 0)
            curs_set(0);
        cursor_shown_ = 0;
    }
    refresh();
}

void CursesTerminal::layoutIfResized() {
    if (LINES != laid_rows_ || COLS != laid_cols_)
        layout();
}

void CursesTerminal::drawCell(int row, int col, const Cell& cell) {
    if (!place_.shows(row))
        return;
    const Rendition r = pairs_->rendition(cell.attr);
    attr_t attrs = r.attrs;
    wchar_t glyph[2] = {0, 0};
    if (utf8_) {
        glyph[0] = static_cast<wchar_t>(Cp437ToUnicode(cell.ch));
    } else if (const char acs = AcsCode(cell.ch); acs != 0) {
        // The line-drawing character, or the ASCII shape curses keeps for a
        // terminal that has none.
        const chtype shape = NCURSES_ACS(acs);
        glyph[0] = static_cast<wchar_t>(shape & A_CHARTEXT);
        attrs |= shape & A_ALTCHARSET;
    } else {
        glyph[0] = static_cast<wchar_t>(AsciiStandIn(cell.ch));
    }
    cchar_t cc;
    setcchar(&cc, glyph, attrs, r.pair, nullptr);
    mvadd_wch(place_.terminalRow(row), place_.terminalCol(col), &cc);
}

void CursesTerminal::drawAll() {
    for (int r = 1; r <= kScreenRows; ++r) {
        for (int c = 1; c <= kScreenCols; ++c)
            drawCell(r, c, wanted_.at(r, c));
    }
    drawn_ = wanted_;
    drawn_valid_ = true;
}

void CursesTerminal::drawChanged() {
    if (!drawn_valid_) {
        drawAll();
        return;
    }
    for (int r = 1; r <= kScreenRows; ++r) {
        for (int c = 1; c <= kScreenCols; ++c) {
            const Cell& cell = wanted_.at(r, c);
            if (cell == drawn_.at(r, c))
                continue;
            drawCell(r, c, cell);
            drawn_.at(r, c) = cell;
        }
    }
}

void CursesTerminal::placeCursor() {
    const bool show = wanted_.cursor_shown &&
                      wanted_.contains(wanted_.cursor_row, wanted_.cursor_col) &&
                      place_.shows(wanted_.cursor_row);
    if (show) {
        move(place_.terminalRow(wanted_.cursor_row), place_.terminalCol(wanted_.cursor_col));
    }
    if (cursor_shown_ != static_cast<int>(show)) {
        curs_set(show ? 1 : 0);
        cursor_shown_ = show ? 1 : 0;
    }
    leaveok(stdscr, show ? FALSE : TRUE);
}

void CursesTerminal::present(const Screen& screen) {
    actOnJobSignals();
    wanted_ = screen;
    if (!place_.fits)
        return;  // drawn when the terminal is large enough again
    const FrameOutput::Frame frame(*frames_);
    drawChanged();
    placeCursor();
    refresh();
}

std::optional<Event> CursesTerminal::mouseEvent(const SgrMouse& m) {
    const int row = place_.screenRow(m.row - 1);
    const int col = place_.screenCol(m.col - 1);
    if (row == 0 || col == 0)
        return std::nullopt;
    MouseAction action;
    switch (m.kind) {
        case SgrMouse::Kind::LeftPress:
            action = clicks_.press(row, col);
            break;
        case SgrMouse::Kind::WheelUp:
            action = MouseAction::WheelUp;
            break;
        case SgrMouse::Kind::WheelDown:
            action = MouseAction::WheelDown;
            break;
        default:
            return std::nullopt;
    }
    return Event::ofMouse(action, row, col);
}

// Input, resizes and job signals are watched together, so that a resize
// that came after the last read still wakes the wait (the job signals are
// acted on by the caller). Input that has ended (the terminal hung up:
// end of file, an error, POLLHUP) ends the program as a hang-up does; bytes
// that make no key are only dropped by the decoder, however many come.
bool CursesTerminal::pollInput(int timeout_ms) {
    // A pipe that could not be made has -1, which poll skips.
    pollfd fds[3] = {
        {STDIN_FILENO, POLLIN, 0}, {resize_->fd(), POLLIN, 0}, {job_->fd(), POLLIN, 0}};
    if (poll(fds, 3, timeout_ms) <= 0)
        return false;  // nothing came, or a signal: the caller looks again
    if ((fds[1].revents & POLLIN) && resize_->drain()) {
        // curses has a handler of its own, but learns the size only in a
        // read, which it never makes here; where SIGWINCH was ignored at
        // start it has none.
        winsize ws{};
        if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &ws) == 0 && ws.ws_row > 0 && ws.ws_col > 0 &&
            (ws.ws_row != LINES || ws.ws_col != COLS)) {
            resize_term(ws.ws_row, ws.ws_col);
        }
        layoutIfResized();
    }
    if (fds[0].revents & POLLIN) {
        char buffer[512];
        ssize_t n;
        do {
            n = read(STDIN_FILENO, buffer, sizeof buffer);
        } while (n < 0 && errno == EINTR);
        if (n > 0) {
            keys_->feed(std::string_view(buffer, static_cast<std::size_t>(n)));
            last_read_ = std::chrono::steady_clock::now();
            return true;
        }
        if (n == 0 || errno != EAGAIN)
            TerminalGuard::endBySignal(SIGHUP);
    } else if (fds[0].revents & (POLLHUP | POLLERR | POLLNVAL)) {
        TerminalGuard::endBySignal(SIGHUP);
    }
    return false;
}

// The next event of the input that has come, read without waiting; none
// when nothing is pending. Resizes are handled on the way, and a Ctrl-C ends
// the program.
std::optional<Event> CursesTerminal::pendingEvent() {
    for (;;) {
        actOnJobSignals();
        const std::optional<TerminalInput> in = keys_->next();
        if (!in) {
            if (!pollInput(0))
                return std::nullopt;
            continue;
        }
        switch (in->kind) {
            case TerminalInput::Kind::Suspend:
                // The suspend key (Ctrl-Z) suspends the program, as it would
                // in a cooked terminal; unless suspending is not wanted, as
                // there.
                if (job_->mayStop())
                    suspend();
                break;
            case TerminalInput::Kind::Key:
                // A key that ends the program does so wherever it comes,
                // the request to enlarge the terminal showing or not.
                if (EndsProgram(in->key))
                    TerminalGuard::endBySignal(SIGINT);
                // While only the request to enlarge the terminal shows, a key
                // would act on a form the user cannot see: it is dropped.
                if (place_.fits)
                    return in->key;
                break;
            case TerminalInput::Kind::Mouse:
                if (const auto e = mouseEvent(in->mouse))
                    return e;
                break;
        }
    }
}

Event CursesTerminal::waitEvent() {
    while (!queued_.empty()) {
        const Event e = queued_.front();
        queued_.pop_front();
        if (place_.fits)  // else dropped, as while it is read
            return e;
    }
    for (;;) {
        if (const auto e = pendingEvent())
            return *e;
        // Nothing to decode: wait for input, or for the rest of a key's
        // sequence as long as it may take to come.
        int timeout_ms = -1;
        if (keys_->holdsPart()) {
            const auto left = last_read_ + kPartWait - std::chrono::steady_clock::now();
            if (left <= std::chrono::steady_clock::duration::zero()) {
                keys_->giveUpPart();
                continue;
            }
            timeout_ms =
                static_cast<int>(std::chrono::ceil<std::chrono::milliseconds>(left).count());
        }
        pollInput(timeout_ms);
    }
}

void CursesTerminal::checkInterrupt() {
    while (const auto e = pendingEvent())
        queued_.push_back(*e);
}

void CursesTerminal::beep() {
    ::beep();
}

}  // namespace

std::unique_ptr<Terminal> OpenTerminal() {
    return std::make_unique<CursesTerminal>();
}

}  // namespace platform
