// SPDX-License-Identifier: MIT
#include "tests/harness/terminal_session.hpp"

#include "platform/core/cp437.hpp"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/select.h>
#include <sys/signalfd.h>
#include <sys/syscall.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <vterm.h>
#include <algorithm>
#include <array>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

extern "C" char** environ;

namespace harness {

namespace {

using Clock = std::chrono::steady_clock;

// Interval of one poll while waiting: short, so that a predicate is seen soon
// after the output that makes it true.
constexpr int kPollSliceMs = 5;
// One read from the master; the kernel hands out at most what is buffered.
constexpr std::size_t kReadChunk = 1 << 16;
// pump() stops after this long even if the program keeps writing, so that
// callers can check their predicates and timeouts.
constexpr auto kPumpBudget = 50ms;
// How long the destructor waits after SIGTERM before it sends SIGKILL.
constexpr auto kTermGrace = 500ms;

// The keys whose sequence depends on the cursor key mode (DECCKM) that the
// program has set: a terminal sends "\x1bOA" for Up once a curses program
// has enabled keypad transmit, "\x1b[A" otherwise.
std::optional<VTermKey> ModalKey(std::string_view bytes) {
    static const std::pair<std::string_view, VTermKey> kTable[] = {
        {keys::kUp, VTERM_KEY_UP},       {keys::kDown, VTERM_KEY_DOWN},
        {keys::kRight, VTERM_KEY_RIGHT}, {keys::kLeft, VTERM_KEY_LEFT},
        {keys::kHome, VTERM_KEY_HOME},   {keys::kEnd, VTERM_KEY_END},
    };
    for (const auto& [sequence, key] : kTable) {
        if (bytes == sequence) {
            return key;
        }
    }
    return std::nullopt;
}

int StatusToCode(int status) {
    if (WIFEXITED(status)) {
        return WEXITSTATUS(status);
    }
    if (WIFSIGNALED(status)) {
        return 128 + WTERMSIG(status);
    }
    return -1;
}

int RemainingMs(Clock::time_point deadline) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    return static_cast<int>(std::clamp<long long>(left.count(), 0, kPollSliceMs));
}

bool IsLineMode(const termios& modes) {
    return (modes.c_lflag & (ICANON | ECHO | ISIG)) == (ICANON | ECHO | ISIG);
}

// What the job-control shell writes when the program stops, on a line of its
// own; the terminal's output modes may add carriage returns around it.
constexpr char kStoppedLine[] = "\r\n[1]+  Stopped\r\n";
constexpr std::string_view kStoppedText = "[1]+  Stopped";

// What the job-control shell reports to the harness, one record a write.
struct JobReport {
    enum Kind : int { Started, Stopped, Continued, Ended } kind;
    int value;  // Started: the program's pid; Stopped: line mode as it left
                // the terminal; Ended: its exit code (128 + signal)
};

// Everything the program's process needs, prepared before the fork.
struct Launch {
    char** argv;
    char** envp;
    const char* cwd;
};

// In the child: default signal handling, then the program.
[[noreturn]] void ExecProgram(const Launch& launch) {
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    for (int sig : {SIGPIPE, SIGINT, SIGQUIT, SIGTERM, SIGHUP, SIGCHLD, SIGWINCH, SIGTSTP, SIGTTIN,
                    SIGTTOU}) {
        signal(sig, SIG_DFL);
    }
    if (launch.cwd != nullptr && ::chdir(launch.cwd) != 0) {
        const char msg[] = "harness: cannot change to the working directory\n";
        (void)!::write(2, msg, sizeof msg - 1);
        _exit(127);
    }
    environ = launch.envp;
    ::execvp(launch.argv[0], launch.argv);
    const char msg[] = "harness: cannot execute the program\n";
    (void)!::write(2, msg, sizeof msg - 1);
    _exit(127);
}

void Report(int fd, JobReport::Kind kind, int value) {
    const JobReport report{kind, value};
    (void)!::write(fd, &report, sizeof report);  // below PIPE_BUF: whole or not at all
}

// The job-control shell, in the child that leads the pty's session: starts
// the program as a job of its own, in the foreground or the background,
// reports each change of its state, and moves the terminal's foreground as
// a shell does. While it holds the terminal its prompt reads keys one by one
// without echo, as a line editor does; a job gets the terminal in the modes
// it had when the shell started. It ends once the program has ended, or when
// the harness goes.
[[noreturn]] void RunJobShell(const Launch& launch, bool background, int report_fd,
                              int command_fd) {
    signal(SIGTTOU, SIG_IGN);  // it moves the foreground while in the background
    termios shell_modes{};
    tcgetattr(STDIN_FILENO, &shell_modes);
    termios prompt_modes = shell_modes;
    prompt_modes.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
    if (background)
        tcsetattr(STDIN_FILENO, TCSADRAIN, &prompt_modes);
    sigset_t child_signal;
    sigemptyset(&child_signal);
    sigaddset(&child_signal, SIGCHLD);
    sigprocmask(SIG_BLOCK, &child_signal, nullptr);
    const int child_events = signalfd(-1, &child_signal, SFD_CLOEXEC);

    const pid_t job = fork();
    if (job == 0) {
        setpgid(0, 0);
        if (!background)
            tcsetpgrp(STDIN_FILENO, getpid());
        ExecProgram(launch);
    }
    setpgid(job, job);  // both sides, so that neither waits for the other
    if (!background)
        tcsetpgrp(STDIN_FILENO, job);
    Report(report_fd, JobReport::Started, job);
    for (;;) {
        pollfd fds[2] = {{child_events, POLLIN, 0}, {command_fd, POLLIN, 0}};
        if (::poll(fds, 2, -1) < 0)
            continue;
        if (fds[0].revents != 0) {
            signalfd_siginfo info;
            (void)!::read(child_events, &info, sizeof info);
            int status = 0;
            while (::waitpid(job, &status, WNOHANG | WUNTRACED | WCONTINUED) == job) {
                if (WIFSTOPPED(status)) {
                    termios left{};
                    tcgetattr(STDIN_FILENO, &left);
                    tcsetpgrp(STDIN_FILENO, getpgrp());
                    tcsetattr(STDIN_FILENO, TCSADRAIN, &prompt_modes);
                    (void)!::write(STDOUT_FILENO, kStoppedLine, sizeof kStoppedLine - 1);
                    Report(report_fd, JobReport::Stopped, IsLineMode(left) ? 1 : 0);
                } else if (WIFCONTINUED(status)) {
                    Report(report_fd, JobReport::Continued, 0);
                } else {
                    Report(report_fd, JobReport::Ended, StatusToCode(status));
                    _exit(0);
                }
            }
        }
        if (fds[1].revents != 0) {
            char command = 0;
            if (::read(command_fd, &command, 1) != 1) {
                ::kill(-job, SIGKILL);  // the harness has gone
                _exit(1);
            }
            if (command == 'f') {
                tcsetattr(STDIN_FILENO, TCSADRAIN, &shell_modes);
                tcsetpgrp(STDIN_FILENO, job);
                ::kill(-job, SIGCONT);
            }
        }
    }
}

// Whether a process is asleep waiting for its terminal's input and for
// nothing else that could wake it, as /proc shows it: every one of its
// threads sleeps ('S') in a read of the terminal, or in a poll or select
// without a time limit whose read set holds the terminal. Such a process
// changes nothing on the screen until input or a signal arrives. Anything
// else (a sleep, a poll with a time limit, a pipe, a file lock, a child
// waited for, a thread that runs, /proc not readable) counts as busy.
struct ProcessWait {
    bool on_terminal = false;
    std::uint64_t runs = 0;  // how often its threads were put on a CPU so far
};

std::string ReadSmallFile(const std::filesystem::path& path) {
    std::ifstream in(path);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

bool IsTerminal(int pid, long long fd, const std::string& terminal) {
    std::error_code error;
    const auto target = std::filesystem::read_symlink(
        "/proc/" + std::to_string(pid) + "/fd/" + std::to_string(fd), error);
    return !error && target == terminal;
}

// Reads bytes of the process's memory (its own child or grandchild: the
// harness may trace it).
bool ReadMemory(int pid, unsigned long long address, void* out, std::size_t size) {
    const int fd = ::open(("/proc/" + std::to_string(pid) + "/mem").c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const ssize_t n = ::pread(fd, out, size, static_cast<off_t>(address));
    ::close(fd);
    return n == static_cast<ssize_t>(size);
}

bool PollWatchesTerminal(int pid, unsigned long long fds, unsigned long long count,
                         const std::string& terminal) {
    if (count == 0 || count > 64)
        return false;
    std::vector<pollfd> set(count);
    if (!ReadMemory(pid, fds, set.data(), count * sizeof(pollfd)))
        return false;
    return std::any_of(set.begin(), set.end(), [&](const pollfd& p) {
        return p.fd >= 0 && (p.events & POLLIN) != 0 && IsTerminal(pid, p.fd, terminal);
    });
}

bool SelectWatchesTerminal(int pid, unsigned long long count, unsigned long long read_set,
                           const std::string& terminal) {
    if (read_set == 0 || count == 0 || count > FD_SETSIZE)
        return false;
    fd_set set;
    if (!ReadMemory(pid, read_set, &set, sizeof set))
        return false;
    for (int fd = 0; fd < static_cast<int>(count); ++fd) {
        if (FD_ISSET(fd, &set) && IsTerminal(pid, fd, terminal))
            return true;
    }
    return false;
}

// One thread: asleep in an indefinite wait that the terminal's input ends.
bool ThreadWaitsOnTerminal(int pid, const std::filesystem::path& task,
                           const std::string& terminal) {
    const std::string stat = ReadSmallFile(task / "stat");
    const std::size_t paren = stat.rfind(')');
    if (paren == std::string::npos || paren + 2 >= stat.size() || stat[paren + 2] != 'S')
        return false;
    std::istringstream call(ReadSmallFile(task / "syscall"));
    long long number = -1;
    if (!(call >> number))
        return false;  // "running"
    unsigned long long arg[6] = {};
    for (auto& a : arg) {
        if (!(call >> std::hex >> a))
            return false;
    }
    switch (number) {
        case SYS_read:
            return IsTerminal(pid, static_cast<long long>(arg[0]), terminal);
#ifdef SYS_poll
        case SYS_poll:
            return static_cast<int>(arg[2]) < 0 &&
                   PollWatchesTerminal(pid, arg[0], arg[1], terminal);
#endif
        case SYS_ppoll:
            return arg[2] == 0 && PollWatchesTerminal(pid, arg[0], arg[1], terminal);
#ifdef SYS_select
        case SYS_select:
#endif
        case SYS_pselect6:
            return arg[4] == 0 && SelectWatchesTerminal(pid, arg[0], arg[1], terminal);
        default:
            return false;
    }
}

ProcessWait ProbeProcessWait(int pid, const std::string& terminal) {
    ProcessWait wait;
    std::error_code error;
    const std::filesystem::path tasks = "/proc/" + std::to_string(pid) + "/task";
    bool any = false;
    for (const auto& task : std::filesystem::directory_iterator(tasks, error)) {
        if (!ThreadWaitsOnTerminal(pid, task.path(), terminal))
            return {};
        // schedstat: time on a CPU, time waiting for one, times put on one.
        std::istringstream sched(ReadSmallFile(task.path() / "schedstat"));
        std::uint64_t on_cpu = 0, waited = 0, runs = 0;
        if (!(sched >> on_cpu >> waited >> runs))
            return {};
        wait.runs += runs;
        any = true;
    }
    wait.on_terminal = any && !error;
    return wait;
}
}  // namespace

struct TerminalSession::Impl {
    Impl() = default;
    Impl(const Impl&) = delete;
    Impl& operator=(const Impl&) = delete;
    ~Impl();  // ends the program if it still runs

    int master = -1;
    pid_t pid = -1;
    bool reaped = false;
    int exit_code = -1;
    bool pty_closed = false;  // the master reported EOF/EIO: every slave is closed
    bool reading = true;      // false after stopReading: the master is left unread

    // Job control: the shell that leads the session (the forked child), and
    // the pipes to and from it.
    bool job_control = false;
    pid_t shell = -1;
    int report_fd = -1;
    int command_fd = -1;
    bool job_ended = false;
    bool job_stopped = false;
    bool line_mode_at_stop = false;
    // The shell's "Stopped" lines met in the output, and how many of them
    // waitStopped has seen; tail keeps the bytes a line may begin with.
    int stop_lines = 0;
    int stop_lines_seen = 0;
    std::string tail;

    VTerm* vt = nullptr;
    VTermScreen* screen = nullptr;
    int rows = 25;
    int cols = 80;
    int cursor_row = 0;  // 0-based, as libvterm counts
    int cursor_col = 0;
    bool cursor_shown = true;
    bool alt_screen = false;
    bool mouse_tracking = false;
    std::uint64_t bytes = 0;
    std::string replies;  // what the terminal answers, not yet sent to the program

    // For telling that the program is still: the terminal's slave device,
    // every chunk of output read and every input given so far.
    std::string terminal_path;
    std::uint64_t output_chunks = 0;
    std::uint64_t inputs = 0;
    std::string buffer = std::string(kReadChunk, '\0');  // one read from the master

    static int onMoveCursor(VTermPos pos, VTermPos, int, void* user) {
        auto* self = static_cast<Impl*>(user);
        self->cursor_row = pos.row;
        self->cursor_col = pos.col;
        return 1;
    }
    static int onSetTermProp(VTermProp prop, VTermValue* val, void* user) {
        auto* self = static_cast<Impl*>(user);
        if (prop == VTERM_PROP_ALTSCREEN) {
            self->alt_screen = val->boolean != 0;
        } else if (prop == VTERM_PROP_CURSORVISIBLE) {
            self->cursor_shown = val->boolean != 0;
        } else if (prop == VTERM_PROP_MOUSE) {
            self->mouse_tracking = val->number != VTERM_PROP_MOUSE_NONE;
        }
        // Accepting the property lets libvterm switch buffers and modes.
        return 1;
    }
    static void onOutput(const char* s, std::size_t len, void* user) {
        static_cast<Impl*>(user)->replies.append(s, len);
    }

    void setUpTerminal() {
        vt = vterm_new(rows, cols);
        if (vt == nullptr) {
            throw std::runtime_error("vterm_new failed");
        }
        vterm_set_utf8(vt, 1);
        vterm_output_set_callback(vt, &Impl::onOutput, this);
        screen = vterm_obtain_screen(vt);
        static const VTermScreenCallbacks kCallbacks = [] {
            VTermScreenCallbacks cb{};
            cb.movecursor = &Impl::onMoveCursor;
            cb.settermprop = &Impl::onSetTermProp;
            return cb;
        }();
        vterm_screen_set_callbacks(screen, &kCallbacks, this);
        vterm_screen_enable_altscreen(screen, 1);
        vterm_screen_reset(screen, 1);
    }

    // Feeds one chunk of program output to the emulator and forwards any
    // replies (cursor position reports, device attributes) to the program.
    void feed(const char* data, std::size_t len) {
        bytes += len;
        ++output_chunks;
        vterm_input_write(vt, data, len);
        if (job_control)
            countStopLines(std::string_view(data, len));
        flushReplies();
    }

    void countStopLines(std::string_view data) {
        const std::string_view line = kStoppedText;
        std::string window = tail;
        window.append(data);
        for (std::size_t at = window.find(line); at != std::string::npos;
             at = window.find(line, at + line.size())) {
            ++stop_lines;
        }
        tail = window.substr(window.size() - std::min(window.size(), line.size() - 1));
    }

    void flushReplies() {
        while (!replies.empty() && master >= 0) {
            ssize_t n = ::write(master, replies.data(), replies.size());
            if (n > 0) {
                replies.erase(0, static_cast<std::size_t>(n));
            } else if (n < 0 && errno == EINTR) {
                continue;
            } else {
                // EAGAIN: the program reads none of its input just now; the
                // rest goes out with the next pump. Other errors: it is gone.
                if (n < 0 && errno != EAGAIN) {
                    replies.clear();
                }
                return;
            }
        }
    }

    // Reads what is buffered on the master; returns whether anything came.
    bool readAvailable() {
        if (master < 0 || pty_closed || !reading) {
            return false;
        }
        bool any = false;
        const auto stop = Clock::now() + kPumpBudget;
        while (Clock::now() < stop) {
            ssize_t n = ::read(master, buffer.data(), buffer.size());
            if (n > 0) {
                feed(buffer.data(), static_cast<std::size_t>(n));
                any = true;
            } else if (n < 0 && errno == EINTR) {
                continue;
            } else if (n < 0 && errno == EAGAIN) {
                break;
            } else {
                // 0 or EIO: the last slave descriptor has been closed.
                pty_closed = true;
                break;
            }
        }
        flushReplies();
        return any;
    }

    // Waits up to ms for output (or for the pty to close).
    void pollOnce(int ms) {
        if (!reading) {
            // The master always has output to read: a slice, and the caller
            // looks again.
            pollfd report{report_fd, POLLIN, 0};
            ::poll(&report, report_fd >= 0 ? 1 : 0, std::min(ms, kPollSliceMs));
            return;
        }
        if (master < 0 || pty_closed) {
            // Nothing to wait on; poll without descriptors is a plain timeout.
            ::poll(nullptr, 0, ms);
            return;
        }
        pollfd fds[2] = {{master, POLLIN, 0}, {report_fd, POLLIN, 0}};
        ::poll(fds, report_fd >= 0 ? 2 : 1, ms);
    }

    // Whether input the program has not read yet waits in the terminal. The
    // terminal's poll first hands the bytes still on their way from the
    // master to the line discipline, so none is missed.
    bool inputPending() const {
        const int fd = ::open(terminal_path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0)
            return true;  // cannot tell
        pollfd pfd{fd, POLLIN, 0};
        const int ready = ::poll(&pfd, 1, 0);
        ::close(fd);
        return ready != 0;
    }

    bool outputPending() const {
        pollfd pfd{master, POLLIN, 0};
        return ::poll(&pfd, 1, 0) != 0;
    }

    // One look at the program: a mark of the moment when it is still (asleep
    // waiting for its terminal's input, with no input unread, no output
    // unread and no answer of the terminal unsent), none otherwise.
    struct StillMark {
        std::uint64_t output_chunks, inputs, runs;
        bool operator==(const StillMark&) const = default;
    };
    // The program is looked at first: what it wrote before it went to sleep
    // is then pending on the master when that is looked at.
    std::optional<StillMark> stillMark() const {
        if (pid <= 0 || reaped || pty_closed || master < 0 || !replies.empty() ||
            terminal_path.empty())
            return std::nullopt;
        const ProcessWait wait = ProbeProcessWait(pid, terminal_path);
        if (!wait.on_terminal || inputPending() || outputPending())
            return std::nullopt;
        return StillMark{output_chunks, inputs, wait.runs};
    }

    // Reads what the shell has reported so far.
    void readReports() {
        while (report_fd >= 0) {
            JobReport report{};
            const ssize_t n = ::read(report_fd, &report, sizeof report);
            if (n < 0 && errno == EINTR)
                continue;
            if (n != static_cast<ssize_t>(sizeof report)) {
                if (n == 0 && !job_ended) {  // the shell has gone without a word
                    job_ended = true;
                    exit_code = -1;
                }
                if (n >= 0) {
                    ::close(report_fd);
                    report_fd = -1;
                }
                return;
            }
            switch (report.kind) {
                case JobReport::Started:
                    pid = report.value;
                    break;
                case JobReport::Stopped:
                    job_stopped = true;
                    line_mode_at_stop = report.value != 0;
                    break;
                case JobReport::Continued:
                    job_stopped = false;
                    break;
                case JobReport::Ended:
                    job_ended = true;
                    exit_code = report.value;
                    break;
            }
        }
    }

    // The shell ends right after the program; it is waited for here.
    void reapShell(int flags) {
        if (shell <= 0)
            return;
        int status = 0;
        pid_t r;
        do {
            r = ::waitpid(shell, &status, flags);
        } while (r < 0 && errno == EINTR);
        if (r == shell || (r < 0 && errno == ECHILD))
            shell = -1;
    }

    bool reap(int flags) {
        if (job_control) {
            readReports();
            if (job_ended && !reaped) {
                reaped = true;
                reapShell(0);
            }
            return reaped;
        }
        if (reaped || pid <= 0) {
            return reaped;
        }
        int status = 0;
        pid_t r;
        do {
            r = ::waitpid(pid, &status, flags);
        } while (r < 0 && errno == EINTR);
        if (r == pid) {
            reaped = true;
            exit_code = StatusToCode(status);
        } else if (r < 0 && errno == ECHILD) {
            reaped = true;
        }
        return reaped;
    }

    VTermScreenCell rawCell(int row, int col) const {
        if (row < 1 || row > rows || col < 1 || col > cols) {
            throw std::out_of_range("cell (" + std::to_string(row) + ", " + std::to_string(col) +
                                    ") outside the " + std::to_string(rows) + "x" +
                                    std::to_string(cols) + " terminal");
        }
        VTermScreenCell c{};
        vterm_screen_get_cell(screen, VTermPos{row - 1, col - 1}, &c);
        return c;
    }

    // Palette index of a colour: indexed colours as they are, the terminal's
    // default as -1, and a direct RGB colour as the nearest of the 16 basic
    // colours of the emulator's palette.
    int colourIndex(const VTermColor& colour, bool foreground) const {
        if (foreground ? VTERM_COLOR_IS_DEFAULT_FG(&colour) : VTERM_COLOR_IS_DEFAULT_BG(&colour)) {
            return -1;
        }
        if (VTERM_COLOR_IS_INDEXED(&colour)) {
            return colour.indexed.idx;
        }
        VTermState* state = vterm_obtain_state(vt);
        int best = -1;
        long best_distance = LONG_MAX;
        for (int i = 0; i < 16; ++i) {
            VTermColor p;
            vterm_state_get_palette_color(state, i, &p);
            vterm_state_convert_color_to_rgb(state, &p);
            long dr = long{p.rgb.red} - colour.rgb.red;
            long dg = long{p.rgb.green} - colour.rgb.green;
            long db = long{p.rgb.blue} - colour.rgb.blue;
            long d = dr * dr + dg * dg + db * db;
            if (d < best_distance) {
                best_distance = d;
                best = i;
            }
        }
        return best;
    }

    std::string cellText(const VTermScreenCell& c) const {
        if (c.chars[0] == 0) {
            return " ";
        }
        if (c.chars[0] == static_cast<std::uint32_t>(-1)) {
            return "";  // right half of a double-width character
        }
        std::string out;
        for (int i = 0; i < VTERM_MAX_CHARS_PER_CELL && c.chars[i] != 0; ++i) {
            platform::AppendUtf8(out, static_cast<char32_t>(c.chars[i]));
        }
        return out;
    }
};

TerminalSession::TerminalSession(std::string program, SessionOptions options)
    : impl_(std::make_unique<Impl>()) {
    Impl& s = *impl_;
    s.rows = options.rows;
    s.cols = options.cols;
    s.job_control = options.job_control;
    s.setUpTerminal();

    // Everything the child needs is prepared before the fork.
    std::vector<std::string> args;
    args.push_back(program);
    args.insert(args.end(), options.args.begin(), options.args.end());
    std::vector<char*> argv;
    for (auto& a : args) {
        argv.push_back(a.data());
    }
    argv.push_back(nullptr);

    std::vector<std::string> env;
    auto set_var = [&env](const std::string& entry) {
        auto name = entry.substr(0, entry.find('=') + 1);
        auto it = std::find_if(env.begin(), env.end(),
                               [&](const std::string& e) { return e.rfind(name, 0) == 0; });
        if (it != env.end()) {
            *it = entry;
        } else {
            env.push_back(entry);
        }
    };
    for (const char* keep : {"PATH", "HOME"}) {
        if (const char* v = std::getenv(keep)) {
            set_var(std::string(keep) + "=" + v);
        }
    }
    set_var("TERM=xterm-256color");
    set_var("LANG=C.UTF-8");
    set_var("LC_ALL=C.UTF-8");
    for (const auto& e : options.extra_env) {
        set_var(e);
    }
    std::vector<char*> envp;
    for (auto& e : env) {
        envp.push_back(e.data());
    }
    envp.push_back(nullptr);
    const Launch launch{argv.data(), envp.data(),
                        options.cwd.empty() ? nullptr : options.cwd.c_str()};

    int reports[2] = {-1, -1};
    int commands[2] = {-1, -1};
    if (s.job_control && (::pipe2(reports, O_CLOEXEC) != 0 || ::pipe2(commands, O_CLOEXEC) != 0)) {
        throw std::runtime_error(std::string("pipe failed: ") + std::strerror(errno));
    }
    winsize ws{};
    ws.ws_row = static_cast<unsigned short>(options.rows);
    ws.ws_col = static_cast<unsigned short>(options.cols);
    int master = -1;
    pid_t pid = ::forkpty(&master, nullptr, nullptr, &ws);
    if (pid < 0) {
        int err = errno;
        for (int fd : {reports[0], reports[1], commands[0], commands[1]}) {
            if (fd >= 0)
                ::close(fd);
        }
        throw std::runtime_error(std::string("forkpty failed: ") + std::strerror(err));
    }
    if (pid == 0) {
        if (!s.job_control)
            ExecProgram(launch);
        ::close(reports[0]);
        ::close(commands[1]);
        RunJobShell(launch, options.background, reports[1], commands[0]);
    }
    s.master = master;
    std::array<char, 128> slave{};
    if (::ptsname_r(master, slave.data(), slave.size()) == 0)
        s.terminal_path = slave.data();
    ::fcntl(master, F_SETFL, ::fcntl(master, F_GETFL) | O_NONBLOCK);
    ::fcntl(master, F_SETFD, FD_CLOEXEC);
    if (!s.job_control) {
        s.pid = pid;
        return;
    }
    s.shell = pid;
    ::close(reports[1]);
    ::close(commands[0]);
    s.report_fd = reports[0];
    s.command_fd = commands[1];
    ::fcntl(s.report_fd, F_SETFL, ::fcntl(s.report_fd, F_GETFL) | O_NONBLOCK);
    // The program's pid comes first; until then the shell is starting it.
    while (s.pid <= 0 && !s.job_ended) {
        pollfd pfd{s.report_fd, POLLIN, 0};
        ::poll(&pfd, 1, -1);
        s.readReports();
    }
}

TerminalSession::Impl::~Impl() {
    if (pid > 0 && !reap(WNOHANG)) {
        // The program leads its own process group: end the group, so that
        // what it started goes with it. A stopped group must go on to end.
        ::kill(-pid, SIGTERM);
        ::kill(-pid, SIGCONT);
        const auto stop = Clock::now() + kTermGrace;
        while (!reap(WNOHANG) && Clock::now() < stop) {
            readAvailable();  // a program writing on its way out must not block
            pollOnce(RemainingMs(stop));
        }
        if (!reaped) {
            ::kill(-pid, SIGKILL);
            if (!job_control)
                reap(0);
        }
    }
    if (shell > 0) {
        ::kill(shell, SIGKILL);
        reapShell(0);
    }
    for (int fd : {master, report_fd, command_fd}) {
        if (fd >= 0)
            ::close(fd);
    }
    if (vt != nullptr) {
        vterm_free(vt);
    }
}

TerminalSession::~TerminalSession() = default;

void TerminalSession::send(std::string_view bytes) {
    Impl& s = *impl_;
    ++s.inputs;
    std::string encoded;
    if (auto key = ModalKey(bytes)) {
        // Let the emulator encode the key for the mode the program is in;
        // what it writes goes out after any answers still pending.
        vterm_keyboard_key(s.vt, *key, VTERM_MOD_NONE);
        encoded = std::move(s.replies);
        s.replies.clear();
        bytes = encoded;
    }
    auto last_progress = Clock::now();
    constexpr auto kStall = 10s;
    while (!bytes.empty() && s.master >= 0) {
        ssize_t n = ::write(s.master, bytes.data(), bytes.size());
        if (n > 0) {
            bytes.remove_prefix(static_cast<std::size_t>(n));
            last_progress = Clock::now();
            continue;
        }
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0 && errno != EAGAIN) {
            return;  // the program has gone; nothing reads its input
        }
        // The input queue is full: drain the program's output (it may be
        // blocked writing) and wait until it reads.
        if (Clock::now() - last_progress > kStall) {
            throw std::runtime_error("send: the program reads no input");
        }
        s.readAvailable();
        pollfd pfd{s.master, POLLOUT, 0};
        if (!s.pty_closed) {
            pfd.events |= POLLIN;
        }
        ::poll(&pfd, 1, kPollSliceMs);
    }
    s.readAvailable();
}

void TerminalSession::click(int row, int col) {
    std::string at = std::to_string(col) + ";" + std::to_string(row);
    send("\x1b[<0;" + at + "M\x1b[<0;" + at + "m");
}

void TerminalSession::resize(int rows, int cols) {
    Impl& s = *impl_;
    s.readAvailable();  // what was drawn for the old size lands there
    ++s.inputs;
    s.rows = rows;
    s.cols = cols;
    vterm_set_size(s.vt, rows, cols);
    // The emulator may have moved the cursor into the new bounds.
    VTermPos pos;
    vterm_state_get_cursorpos(vterm_obtain_state(s.vt), &pos);
    s.cursor_row = pos.row;
    s.cursor_col = pos.col;
    winsize ws{};
    ws.ws_row = static_cast<unsigned short>(rows);
    ws.ws_col = static_cast<unsigned short>(cols);
    ::ioctl(s.master, TIOCSWINSZ, &ws);
}

void TerminalSession::pump() {
    impl_->readAvailable();
}

void TerminalSession::stopReading() {
    impl_->readAvailable();  // what came before the terminal froze is shown
    impl_->reading = false;
}

namespace {

// Whether the process sleeps in a write(2) that has not returned: a write to
// a terminal that reads nothing sleeps once its buffer is full, and never
// wakes. nullopt where the system does not show it.
std::optional<bool> BlockedWriting(int pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::ifstream call("/proc/" + std::to_string(pid) + "/syscall");
    std::string stat_line, number;
    if (!std::getline(stat, stat_line) || !(call >> number))
        return std::nullopt;
    if (number == "running")  // on a processor just now
        return false;
    // The state follows the parenthesised name: "PID (name) S ...".
    const std::size_t close = stat_line.rfind(')');
    const char state = close + 2 < stat_line.size() ? stat_line[close + 2] : '?';
    return state == 'S' && number == std::to_string(SYS_write);
}

}  // namespace

std::optional<bool> TerminalSession::resizeUntilBlocked(std::chrono::milliseconds timeout) {
    if (impl_->reading)
        throw std::logic_error("resizeUntilBlocked: the terminal still reads");
    const auto deadline = Clock::now() + timeout;
    for (int k = 0; Clock::now() < deadline; ++k) {
        const std::optional<bool> blocked = BlockedWriting(impl_->pid);
        if (!blocked || *blocked)
            return blocked;
        resize(k % 2 == 0 ? 40 : 25, k % 2 == 0 ? 120 : 80);
    }
    return false;
}

// Waits until pred holds, the program is still or the time is over. Two
// looks that find the program still with nothing changed between them (no
// output, no input, not once on a CPU) mean the screen stays as it is until
// the test acts, and pred has seen it so. The second look guards against a
// wake-up that the kernel has begun but not yet shown.
TerminalSession::WaitEnd TerminalSession::waitUntil(
    const std::function<bool(const TerminalSession&)>& pred, std::chrono::milliseconds timeout) {
    const auto deadline = Clock::now() + timeout;
    std::optional<Impl::StillMark> still;
    for (;;) {
        impl_->readAvailable();
        impl_->readReports();
        if (pred(*this)) {
            return WaitEnd::Held;
        }
        if (Clock::now() >= deadline) {
            return WaitEnd::TimedOut;
        }
        const auto mark = impl_->stillMark();
        if (mark && still == mark) {
            return WaitEnd::Still;
        }
        still = mark;
        impl_->pollOnce(RemainingMs(deadline));
    }
}

bool TerminalSession::waitFor(const std::function<bool(const TerminalSession&)>& pred,
                              std::chrono::milliseconds timeout) {
    return waitUntil(pred, timeout) == WaitEnd::Held;
}

bool TerminalSession::waitUntilStill(std::chrono::milliseconds timeout) {
    return waitUntil([](const TerminalSession&) { return false; }, timeout) == WaitEnd::Still;
}

bool TerminalSession::waitForText(int row, int col, std::string_view text,
                                  std::chrono::milliseconds timeout) {
    std::string expected(text);
    return waitFor(
        [&](const TerminalSession& t) {
            if (row < 1 || row > t.rows() || col < 1 || col > t.cols()) {
                return false;
            }
            int room = t.cols() - col + 1;
            std::string shown = t.text(row, col, room);
            return shown.compare(0, expected.size(), expected) == 0;
        },
        timeout);
}

bool TerminalSession::waitForAnywhere(std::string_view text, std::chrono::milliseconds timeout) {
    return waitFor(
        [&](const TerminalSession& t) {
            for (int r = 1; r <= t.rows(); ++r) {
                if (t.rowText(r).find(text) != std::string::npos) {
                    return true;
                }
            }
            return false;
        },
        timeout);
}

std::string TerminalSession::rowText(int row) const {
    return text(row, 1, impl_->cols);
}

std::string TerminalSession::text(int row, int col, int length) const {
    std::string out;
    int last = std::min(impl_->cols, col + length - 1);
    for (int c = col; c <= last; ++c) {
        out += impl_->cellText(impl_->rawCell(row, c));
    }
    return out;
}

std::vector<Place> TerminalSession::findAll(std::string_view wanted) const {
    std::vector<Place> places;
    if (wanted.empty())
        return places;
    for (int row = 1; row <= impl_->rows; ++row) {
        // The row's text and the byte at which each column's cell begins.
        std::string line;
        std::vector<std::size_t> starts;
        for (int col = 1; col <= impl_->cols; ++col) {
            starts.push_back(line.size());
            line += impl_->cellText(impl_->rawCell(row, col));
        }
        for (std::size_t at = line.find(wanted); at != std::string::npos;
             at = line.find(wanted, at + 1)) {
            // The right half of a wide character begins where the next cell
            // does: the text begins in the last column that begins there.
            const auto cells = std::equal_range(starts.begin(), starts.end(), at);
            if (cells.first != cells.second)
                places.push_back(Place{row, static_cast<int>(cells.second - starts.begin())});
        }
    }
    return places;
}

std::optional<Place> TerminalSession::find(std::string_view wanted) const {
    const std::vector<Place> places = findAll(wanted);
    if (places.empty())
        return std::nullopt;
    return places.front();
}

CellView TerminalSession::cell(int row, int col) const {
    VTermScreenCell c = impl_->rawCell(row, col);
    CellView v;
    v.text = impl_->cellText(c);
    v.fg = impl_->colourIndex(c.fg, true);
    v.bg = impl_->colourIndex(c.bg, false);
    v.bold = c.attrs.bold != 0;
    v.reverse = c.attrs.reverse != 0;
    return v;
}

int TerminalSession::cursorRow() const {
    return impl_->cursor_row + 1;
}
int TerminalSession::cursorCol() const {
    return impl_->cursor_col + 1;
}
bool TerminalSession::cursorVisible() const {
    return impl_->cursor_shown;
}
bool TerminalSession::altScreen() const {
    return impl_->alt_screen;
}
bool TerminalSession::mouseTracking() const {
    return impl_->mouse_tracking;
}
bool TerminalSession::lineMode() const {
    termios modes{};
    return ::tcgetattr(impl_->master, &modes) == 0 && IsLineMode(modes);
}
int TerminalSession::pid() const {
    return impl_->pid;
}
int TerminalSession::rows() const {
    return impl_->rows;
}
int TerminalSession::cols() const {
    return impl_->cols;
}

std::string TerminalSession::screenDump() const {
    const Impl& s = *impl_;
    std::string out = "terminal " + std::to_string(s.rows) + "x" + std::to_string(s.cols) +
                      ", cursor at row " + std::to_string(cursorRow()) + " column " +
                      std::to_string(cursorCol()) + (s.cursor_shown ? "" : " (hidden)") +
                      (s.alt_screen ? ", alternate screen" : ", primary screen") + "\n";
    for (int r = 1; r <= s.rows; ++r) {
        std::string num = std::to_string(r);
        out +=
            std::string(num.size() < 2 ? 2 - num.size() : 0, ' ') + num + "|" + rowText(r) + "|\n";
    }
    return out;
}

std::uint64_t TerminalSession::bytesReceived() const {
    return impl_->bytes;
}
void TerminalSession::resetByteCount() {
    impl_->bytes = 0;
}

std::optional<int> TerminalSession::waitExit(std::chrono::milliseconds timeout) {
    Impl& s = *impl_;
    const auto deadline = Clock::now() + timeout;
    // Reads until the program has ended and its output is all on the screen:
    // the pty closes when the last holder of the slave goes. If a process it
    // left behind keeps the slave open, what is buffered is read and no more.
    for (;;) {
        s.readAvailable();
        if (s.reap(WNOHANG)) {
            while (s.readAvailable()) {
            }
            if (s.pty_closed || Clock::now() >= deadline) {
                return s.exit_code;
            }
            // Output can still be in flight from the slave to the master.
            auto settle = std::min(deadline, Clock::now() + 100ms);
            while (!s.pty_closed && Clock::now() < settle) {
                s.pollOnce(RemainingMs(settle));
                if (s.readAvailable()) {
                    settle = std::min(deadline, Clock::now() + 100ms);
                }
            }
            return s.exit_code;
        }
        if (Clock::now() >= deadline) {
            return std::nullopt;
        }
        s.pollOnce(RemainingMs(deadline));
    }
}

bool TerminalSession::running() {
    impl_->readAvailable();
    return !impl_->reap(WNOHANG);
}

void TerminalSession::hangUp() {
    Impl& s = *impl_;
    s.readAvailable();
    if (s.master >= 0)
        ::close(s.master);
    s.master = -1;
    s.pty_closed = true;
}

bool TerminalSession::waitStopped(std::chrono::milliseconds timeout) {
    if (!impl_->job_control)
        throw std::logic_error("waitStopped: the session has no job control");
    // The report and the shell's line, which follows every byte the program
    // wrote before it stopped.
    Impl& s = *impl_;
    const bool stopped = waitFor(
        [&s](const TerminalSession&) { return s.job_stopped && s.stop_lines > s.stop_lines_seen; },
        timeout);
    if (stopped)
        s.stop_lines_seen = s.stop_lines;
    return stopped;
}

bool TerminalSession::stopped() {
    impl_->readReports();
    return impl_->job_stopped;
}

bool TerminalSession::lineModeAtStop() const {
    return impl_->line_mode_at_stop;
}

void TerminalSession::foreground() {
    Impl& s = *impl_;
    if (!s.job_control)
        throw std::logic_error("foreground: the session has no job control");
    s.readAvailable();  // what the shell wrote lands before the program's redraw
    s.readReports();
    s.job_stopped = false;
    ++s.inputs;
    const char command = 'f';
    if (::write(s.command_fd, &command, 1) != 1)
        throw std::runtime_error("foreground: the shell has gone");
}

}  // namespace harness
