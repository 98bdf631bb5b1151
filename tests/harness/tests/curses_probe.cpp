// SPDX-License-Identifier: MIT
// A small ncursesw program for the harness's own tests: it draws a coloured
// title and a block glyph, reports keys, clicks and resizes on row 4, and on
// "l" writes a long progress list into a scrolling window. "q" ends it.

#define NCURSES_WIDECHAR 1
#include <curses.h>

#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <clocale>

namespace {

constexpr int kListLines = 16831;

void Report(const char* text) {
    move(3, 0);
    clrtoeol();
    addstr(text);
    refresh();
}

void ShowSize() {
    char line[64];
    snprintf(line, sizeof line, "size %dx%d", LINES, COLS);
    move(2, 0);
    clrtoeol();
    addstr(line);
}

void RunList() {
    WINDOW* list = newwin(15, 40, 5, 2);
    scrollok(list, TRUE);
    for (int i = 0; i < kListLines; ++i) {
        wprintw(list, "\nprogress %05d", i);
        wrefresh(list);
    }
    delwin(list);
    Report("list done");
}

// The next key or KEY_RESIZE. A blocking getch loses a resize whose signal
// comes after curses looked for one and before it reads: the probe would
// then sleep on with the old size. SIGWINCH stays blocked but while ppoll
// waits, so a resize that came while the probe drew ends the wait at once.
int NextKey(const sigset_t& waiting_mask) {
    for (;;) {
        const int key = getch();
        if (key != ERR)
            return key;
        pollfd in{STDIN_FILENO, POLLIN, 0};
        ppoll(&in, 1, nullptr, &waiting_mask);
    }
}

}  // namespace

int main() {
    std::setlocale(LC_ALL, "");
    initscr();
    cbreak();
    noecho();
    keypad(stdscr, TRUE);
    start_color();
    use_default_colors();
    init_pair(1, COLOR_YELLOW, COLOR_BLUE);
    // A press and release that arrive together are one click to ncurses.
    mousemask(BUTTON1_CLICKED, nullptr);

    attron(COLOR_PAIR(1) | A_BOLD);
    mvaddstr(0, 0, "curses probe");
    attroff(COLOR_PAIR(1) | A_BOLD);
    mvaddwstr(1, 0, L"\u2588");
    ShowSize();
    Report("ready");

    sigset_t resize;
    sigset_t waiting_mask;
    sigemptyset(&resize);
    sigaddset(&resize, SIGWINCH);
    sigprocmask(SIG_BLOCK, &resize, &waiting_mask);
    sigdelset(&waiting_mask, SIGWINCH);
    nodelay(stdscr, TRUE);

    for (;;) {
        const int key = NextKey(waiting_mask);
        if (key == 'q') {
            break;
        }
        char line[64];
        if (key == KEY_RESIZE) {
            ShowSize();
            Report("resized");
        } else if (key == KEY_MOUSE) {
            MEVENT event;
            if (getmouse(&event) != OK) {
                Report("mouse error");
            } else if (event.bstate & BUTTON1_CLICKED) {
                snprintf(line, sizeof line, "click %d %d", event.y + 1, event.x + 1);
                Report(line);
            }
        } else if (key == KEY_UP) {
            Report("key up");
        } else if (key == 'l') {
            RunList();
        } else if (key != ERR) {
            snprintf(line, sizeof line, "key %d", key);
            Report(line);
        }
    }
    endwin();
    return 0;
}
