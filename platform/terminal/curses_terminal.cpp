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
#include "platform/core/write_all.hpp"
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
        throw TerminalUnavailable(std::string("no description of the terminal type '") + term_name +
                                  "' is installed: set TERM to a type that has one "
                                  "(e.g. TERM=xterm-256color) or install more descriptions "
                                  "(ncurses-term on Debian)");
    }
    const bool addressable = !Capability("cup").empty() && tigetflag("hc") <= 0;
    del_curterm(cur_term);
    if (!addressable) {
        throw TerminalUnavailable(std::string("the terminal type '") + term_name +
                                  "' cannot place the cursor");
    }
}

constexpr auto kDoubleClickTime = std::chrono::milliseconds(400);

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
    int readInput(wint_t* code);
    void layout();  // after a resize: centre, or ask for a larger terminal
    // Lays the screen out again, unless the terminal has the size it had
    // then: a resize is reported both by curses and by the resize watch.
    void layoutIfResized();
    void drawAll();      // every cell of the last screen presented
    void drawChanged();  // the cells that differ from those drawn before
    void drawCell(int row, int col, const Cell& cell);
    void placeCursor();
    void waitForInput();  // until a key may be read or the terminal was resized
    void actOnJobSignals();
    void suspend();    // gives the terminal back, stops, and takes it again
    void takeAgain();  // after the job went on: modes, mouse, the whole screen
    void setMouseTracking(bool on);
    std::optional<Event> cursesMouseEvent();
    std::optional<Event> sgrMouseEvent();
    std::optional<Event> mouseEvent(const SgrMouse& report);

    enum class MouseMode { None, Sgr, Curses };

    struct FileCloser {
        void operator()(std::FILE* f) const { std::fclose(f); }
    };
    std::unique_ptr<std::FILE, FileCloser> curses_out_;  // curses's own copy of the terminal
    std::unique_ptr<FrameOutput> frames_;
    SCREEN* term_ = nullptr;
    MouseMode mouse_ = MouseMode::None;
    int sgr_key_ = 0;  // the key code of an SGR mouse report's introducer
    std::unique_ptr<TerminalGuard> guard_;
    std::unique_ptr<ResizeWatch> resize_;
    std::unique_ptr<JobSignals> job_;
    std::string reset_;           // the bytes that give the terminal back
    int suspend_key_ = -1;        // the terminal's suspend character, -1 for none
    bool suspend_named_ = false;  // whether curses reads it as KEY_SUSPEND
    std::optional<ColourPairs> pairs_;
    bool utf8_ = false;
    Placement place_;    // where the screen stands in the terminal
    int laid_rows_ = 0;  // the terminal's size when the screen was last laid out
    int laid_cols_ = 0;
    int cursor_shown_ = -1;  // curs_set state: -1 unknown, 0 hidden, 1 shown
    Screen wanted_;          // the screen as last presented
    Screen drawn_;           // the cells as they stand in the curses window
    bool drawn_valid_ = false;
    int errors_ = 0;            // reads that failed in a row
    std::deque<Event> queued_;  // read by checkInterrupt, for waitEvent
    struct Click {
        int row, col;
        std::chrono::steady_clock::time_point at;
    };
    std::optional<Click> last_click_;  // the last single click, for double clicks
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
    set_escdelay(25);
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
    if (saved.c_cc[VSUSP] != _POSIX_VDISABLE) {
        suspend_key_ = saved.c_cc[VSUSP];
        suspend_named_ = Capability("kspd") == std::string(1, static_cast<char>(suspend_key_));
    }

    resize_ = std::make_unique<ResizeWatch>();  // after curses's own handler
    job_->arm();
    raw();
    noecho();
    nonl();
    keypad(stdscr, TRUE);
    intrflush(stdscr, FALSE);
    meta(stdscr, TRUE);
    const FrameOutput::Frame first(*frames_);  // mouse tracking, colours and the screen
    DefineExtraKeys();
    if (mouse_ == MouseMode::Sgr) {
        // The reports are read here (see ParseSgrMouse): their introducer
        // becomes a key code of its own, and tracking is switched on directly.
        define_key("\x1b[<", 0);  // curses's own binding (kmous)
        sgr_key_ = KEY_MAX + 1;
        for (char* bound; (bound = keybound(sgr_key_, 0)) != nullptr; ++sgr_key_)
            std::free(bound);
        define_key("\x1b[<", sgr_key_);
    } else if (mouse_ == MouseMode::Curses) {
        mouseinterval(0);  // presses as they come; double clicks are told here
    }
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

std::optional<Event> CursesTerminal::cursesMouseEvent() {
    MEVENT m{};
    if (getmouse(&m) != OK)
        return std::nullopt;
    SgrMouse::Kind kind = SgrMouse::Kind::Other;
    if (m.bstate & BUTTON1_PRESSED) {
        kind = SgrMouse::Kind::LeftPress;
    } else if (m.bstate & BUTTON4_PRESSED) {
        kind = SgrMouse::Kind::WheelUp;
    } else if (m.bstate & BUTTON5_PRESSED) {
        kind = SgrMouse::Kind::WheelDown;
    }
    return mouseEvent(SgrMouse{kind, m.y + 1, m.x + 1});
}

// One key or character, as get_wch reports it. Without a UTF-8 locale the
// input is read byte by byte: curses would join a byte that the locale cannot
// read with the bytes after it while it waits for a character that never
// comes, and so lose keys. Such a byte is then a key of no meaning.
int CursesTerminal::readInput(wint_t* code) {
    if (utf8_)
        return get_wch(code);
    const int c = getch();
    if (c == ERR)
        return ERR;
    if (c >= KEY_MIN) {
        *code = static_cast<wint_t>(c);
        return KEY_CODE_YES;
    }
    const wint_t wide = c < 0x80 ? static_cast<wint_t>(c) : btowc(c);
    *code = wide == WEOF ? static_cast<wint_t>(0xFFFD) : wide;
    return OK;
}

std::optional<Event> CursesTerminal::sgrMouseEvent() {
    // The rest of the report follows the introducer at once; a short wait
    // covers a report split between reads.
    std::string body;
    timeout(100);
    while (body.size() < 24) {
        wint_t ch = 0;
        if (readInput(&ch) != OK)
            break;
        body += static_cast<char>(ch);
        if (ch == 'M' || ch == 'm')
            break;
    }
    timeout(0);
    const auto report = ParseSgrMouse(body);
    if (!report)
        return std::nullopt;
    return mouseEvent(*report);
}

std::optional<Event> CursesTerminal::mouseEvent(const SgrMouse& m) {
    const int row = place_.screenRow(m.row - 1);
    const int col = place_.screenCol(m.col - 1);
    if (row == 0 || col == 0)
        return std::nullopt;
    MouseAction action;
    switch (m.kind) {
        case SgrMouse::Kind::LeftPress: {
            // A second press on the same cell soon after the first is a
            // double click; a third starts over.
            const auto now = std::chrono::steady_clock::now();
            const bool second = last_click_ && last_click_->row == row && last_click_->col == col &&
                                now - last_click_->at <= kDoubleClickTime;
            action = second ? MouseAction::DoubleClick : MouseAction::Click;
            if (second) {
                last_click_.reset();
            } else {
                last_click_ = Click{row, col, now};
            }
            break;
        }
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

// Blocks in poll, not in a curses read, so that a resize that came after
// the last curses call still wakes the wait: the terminal's input and the
// resize watch's pipe are watched together. Input that has ended (the
// terminal hung up) reads as ready but gives no key, every time: after 100
// such wakes in a row the program ends as a hang-up does.
void CursesTerminal::waitForInput() {
    // The job signals' pipe is watched too; what it brings is acted on by
    // the next read. A pipe that could not be made has -1, which poll skips.
    pollfd fds[3] = {
        {STDIN_FILENO, POLLIN, 0}, {resize_->fd(), POLLIN, 0}, {job_->fd(), POLLIN, 0}};
    while (poll(fds, 3, -1) < 0) {
        if (errno != EINTR)
            break;
    }
    if (fds[0].revents != 0 && ++errors_ >= 100)
        TerminalGuard::endBySignal(SIGHUP);
    if ((fds[1].revents & POLLIN) && resize_->drain()) {
        // curses learns the size in its next call as well; where it has no
        // handler of its own (SIGWINCH ignored at start) this is the only
        // way the new size arrives.
        winsize ws{};
        if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &ws) == 0 && ws.ws_row > 0 && ws.ws_col > 0 &&
            (ws.ws_row != LINES || ws.ws_col != COLS)) {
            resize_term(ws.ws_row, ws.ws_col);
        }
        layoutIfResized();
    }
}

// The next event of the input that curses can read without waiting; none
// when nothing is pending. Resizes are handled on the way, and a Ctrl-C ends
// the program.
std::optional<Event> CursesTerminal::pendingEvent() {
    for (;;) {
        actOnJobSignals();
        wint_t code = 0;
        timeout(0);
        const int status = readInput(&code);
        if (status == ERR)
            return std::nullopt;
        errors_ = 0;
        // The suspend key (Ctrl-Z) suspends the program, as it would in a
        // cooked terminal; unless suspending is not wanted, as there. Where
        // the terminal's description names the key (kspd, as the Linux
        // console's does), curses hands it over as its own key code.
        const bool suspend_key = status == OK ? static_cast<int>(code) == suspend_key_
                                              : suspend_named_ && code == KEY_SUSPEND;
        if (suspend_key) {
            if (job_->mayStop())
                suspend();
            continue;
        }
        if (status == KEY_CODE_YES && sgr_key_ != 0 && static_cast<int>(code) == sgr_key_) {
            if (const auto e = sgrMouseEvent())
                return e;
            continue;
        }
        const DecodedInput in = DecodeInput(status, code);
        switch (in.kind) {
            case DecodedInput::Kind::Event:
                // A key that ends the program does so wherever it comes,
                // the request to enlarge the terminal showing or not.
                if (EndsProgram(in.event))
                    TerminalGuard::endBySignal(SIGINT);
                // While only the request to enlarge the terminal shows, a key
                // would act on a form the user cannot see: it is dropped.
                if (!place_.fits)
                    break;
                return in.event;
            case DecodedInput::Kind::Resize:
                layoutIfResized();
                break;
            case DecodedInput::Kind::Mouse:
                if (const auto e = cursesMouseEvent())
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
        // Nothing to read (curses reports a resize it has seen as a key, so
        // none is pending either): wait for either.
        waitForInput();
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
