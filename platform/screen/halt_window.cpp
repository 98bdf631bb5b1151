#include "platform/screen/halt_window.hpp"

#include <algorithm>
#include <array>
#include <string>

#include "platform/core/program_exit.hpp"
#include "platform/screen/halt_text.hpp"
#include "platform/screen/status_window.hpp"
#include "platform/screen/window.hpp"

namespace platform {

namespace {

// Screen position and size of the window; positions below count inside it.
constexpr int kRow = 8, kCol = 9, kRows = 11, kCols = 64;
constexpr int kTextRow = 4, kTextCol = 11, kTextRows = 4;
constexpr int kButtonRow = 9;

constexpr Attr kBody = 0x4F;     // bright white on red
constexpr Attr kHeading = 0x4E;  // yellow on red
constexpr Attr kButton = 0x70;   // black on light grey
constexpr Attr kFocus = 0x1F;    // bright white on blue

constexpr std::uint8_t kArrowUp = 0x18, kArrowDown = 0x19;

struct HaltButton {
    int col;
    const char* caption;
};
constexpr std::array<HaltButton, 3> kButtons = {
    HaltButton{18, " Continue "}, HaltButton{31, " Halt "}, HaltButton{40, " System "}};
enum { kContinue = 0, kHalt = 1, kSystem = 2 };

std::string Border(char left, char fill, char right) {
    std::string s(kCols, fill);
    s.front() = left;
    s.back() = right;
    return s;
}

WindowDef Definition() {
    const char dh = static_cast<char>(0xCD), dv = static_cast<char>(0xBA);
    const std::string title = " System Status Window ";
    const std::string heading = "Application Halted By STOP Command";
    return WindowDef{
        kRow,
        kCol,
        kRows,
        kCols,
        {Paint{1, 1, kRows, kCols, ' ', kBody}, Paint{2, 1, kRows - 1, 1, std::uint8_t(dv), kBody},
         Paint{2, kCols, kRows - 1, kCols, std::uint8_t(dv), kBody}},
        {Text{1, 1, Border(static_cast<char>(0xC9), dh, static_cast<char>(0xBB)), kBody},
         Text{kRows, 1, Border(static_cast<char>(0xC8), dh, static_cast<char>(0xBC)), kBody},
         Text{8, 1, Border(static_cast<char>(0xCC), dh, static_cast<char>(0xB9)), kBody},
         Text{1, (kCols - static_cast<int>(title.size())) / 2 + 1, title, kHeading},
         Text{2, (kCols - static_cast<int>(heading.size())) / 2 + 1, heading, kHeading}},
        {}};
}

class HaltView {
  public:
    HaltView(Console& console, std::string_view text)
        : console_(console), lines_(LayoutHaltText(text)) {}

    void draw() {
        Screen& s = console_.screen();
        for (int r = 0; r < kTextRows; ++r) {
            const std::size_t idx = top_ + static_cast<std::size_t>(r);
            std::string line = idx < lines_.size() ? lines_[idx] : std::string();
            line.resize(kHaltTextCols, ' ');
            s.put(kRow + kTextRow - 1 + r, kCol + kTextCol - 1, line, kBody);
        }
        // Arrows beside the area tell that the message scrolls.
        const int arrowCol = kCol + kTextCol - 1 + static_cast<int>(kHaltTextCols) + 1;
        s.at(kRow + kTextRow - 1, arrowCol) = Cell{top_ > 0 ? kArrowUp : std::uint8_t(' '), kBody};
        s.at(kRow + kTextRow + kTextRows - 2, arrowCol) =
            Cell{top_ < maxTop() ? kArrowDown : std::uint8_t(' '), kBody};
        for (int i = 0; i < static_cast<int>(kButtons.size()); ++i) {
            s.put(kRow + kButtonRow - 1, kCol + kButtons[static_cast<std::size_t>(i)].col - 1,
                  kButtons[static_cast<std::size_t>(i)].caption, i == focus_ ? kFocus : kButton);
        }
        s.cursorRow = kRow + kButtonRow - 1;
        s.cursorCol = kCol + kButtons[static_cast<std::size_t>(focus_)].col - 1;
        s.cursorVisible = true;
    }

    // Runs until a button is pressed; returns which.
    int run() {
        for (;;) {
            draw();
            const Event e = console_.waitEvent();
            if (e.type == Event::Type::Mouse) {
                if (e.mouse == MouseAction::WheelUp) {
                    scroll(-1);
                } else if (e.mouse == MouseAction::WheelDown) {
                    scroll(1);
                } else if (const int b = buttonAt(e.row, e.col); b >= 0) {
                    focus_ = b;
                    return b;
                }
                continue;
            }
            switch (e.key) {
                case Key::Tab:
                case Key::Right:
                    focus_ = (focus_ + 1) % 3;
                    break;
                case Key::BackTab:
                case Key::Left:
                    focus_ = (focus_ + 2) % 3;
                    break;
                case Key::Enter:
                    return focus_;
                case Key::Char:
                    if (e.ch == ' ') {
                        return focus_;
                    }
                    break;
                case Key::Up:
                    scroll(-1);
                    break;
                case Key::Down:
                    scroll(1);
                    break;
                case Key::PageUp:
                    scroll(-kTextRows);
                    break;
                case Key::PageDown:
                    scroll(kTextRows);
                    break;
                case Key::F1:
                    console_.beep();
                    break;
                default:
                    break;
            }
        }
    }

  private:
    std::size_t maxTop() const { return lines_.size() > kTextRows ? lines_.size() - kTextRows : 0; }
    void scroll(int by) {
        if (by < 0) {
            top_ -= std::min(top_, static_cast<std::size_t>(-by));
        } else {
            top_ = std::min(top_ + static_cast<std::size_t>(by), maxTop());
        }
    }
    static int buttonAt(int row, int col) {
        if (row != kRow + kButtonRow - 1) {
            return -1;
        }
        for (int i = 0; i < static_cast<int>(kButtons.size()); ++i) {
            const int c1 = kCol + kButtons[static_cast<std::size_t>(i)].col - 1;
            const int c2 = c1 +
                           static_cast<int>(std::char_traits<char>::length(
                               kButtons[static_cast<std::size_t>(i)].caption)) -
                           1;
            if (col >= c1 && col <= c2) {
                return i;
            }
        }
        return -1;
    }

    Console& console_;
    std::vector<std::string> lines_;
    std::size_t top_ = 0;
    int focus_ = kContinue;
};

}  // namespace

void ShowHaltWindow(Console& console, std::string_view text) {
    {
        Window window(console, Definition());
        HaltView view(console, text);
        for (;;) {
            const int pressed = view.run();
            if (pressed == kContinue) {
                break;
            }
            if (pressed == kHalt) {
                throw ProgramExit{0};
            }
            ShowStatusWindow(console);
        }
    }
    console.present();
}

}  // namespace platform
