// SPDX-License-Identifier: MIT
// A small program of the window service on the real terminal: a coloured
// background with a strip of every glyph, a window with one field of each
// kind and a status line that reports every completion of the event loop.
//
//   xpk_window_demo [N] [--temp-file PATH]
//
// N fills the list with N records (20 without it). --temp-file creates PATH
// and registers it for removal at exit, as a program does with a file that
// must not outlive it; the demo removes it when it ends normally.

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/exit_cleanup.hpp"
#include "platform/core/program_exit.hpp"
#include "platform/screen/glyphs.hpp"
#include "platform/screen/halt_window.hpp"
#include "platform/screen/window.hpp"
#include "platform/screen/window_stack.hpp"
#include "platform/terminal/open_terminal.hpp"

namespace {

using platform::Attr;

constexpr Attr kBand = 0x17;      // light grey on blue
constexpr Attr kBlocks = 0x0E;    // yellow on black
constexpr Attr kBackdrop = 0x30;  // black on cyan
constexpr Attr kWindow = 0x70;    // black on light grey
constexpr Attr kFrame = 0x71;     // blue on light grey
constexpr Attr kRule = 0x78;      // dark grey on light grey
constexpr Attr kEntry = 0x1F;     // white on blue
constexpr Attr kFocus = 0x1E;     // yellow on blue
constexpr Attr kHighlight = 0x1F;

constexpr int kGlyphRow = 23;  // and 24
constexpr int kStatusRow = 25;

// The ids the demo's table gives its fields; the status line reports them.
enum DemoField : platform::FieldId {
    Name = 1,
    Check = 2,
    List = 3,
    HaltButton = 4,
    QuitButton = 5,
};

std::string Clipped(std::string text) {
    text.erase(text.find_last_not_of(' ') + 1);
    return text;
}

void PaintBackground(platform::Screen& screen) {
    screen.clear(kBackdrop);
    screen.fill(1, 1, 2, 80, ' ', kBand);
    screen.put(1, 31, "Window service demo", kBand);
    screen.put(2, 22, "Tab moves, Enter completes, F1 beeps", kBand);
    screen.fill(3, 1, 3, 80, platform::glyph::kFullBlock, kBlocks);
    // Every glyph but 0xFF: control bytes, then the rest in code order.
    std::string glyphs;
    for (int b = 0x00; b < 0x20; ++b)
        glyphs += static_cast<char>(b);
    for (int b = 0x7F; b < 0xFF; ++b)
        glyphs += static_cast<char>(b);
    screen.put(kGlyphRow, 1, std::string_view(glyphs).substr(0, 80), kBackdrop);
    screen.put(kGlyphRow + 1, 1, std::string_view(glyphs).substr(80), kBackdrop);
    screen.fill(kStatusRow, 1, kStatusRow, 80, ' ', kBand);
    screen.put(kStatusRow, 1, "ready", kBand);
}

void ShowStatus(platform::WindowStack& window_stack, const platform::Completion& c,
                const std::string& name, std::uint8_t check, std::size_t entry) {
    const std::string status = "completed " + std::to_string(c.completed) + " current " +
                               std::to_string(c.current) + " check " + std::to_string(check) +
                               " entry [" + Clipped(name) + "] list " + std::to_string(entry);
    platform::Screen& screen = window_stack.screen();
    screen.fill(kStatusRow, 1, kStatusRow, 80, ' ', kBand);
    screen.put(kStatusRow, 1, status, kBand);
    window_stack.present();
}

int RunDemo(platform::WindowStack& window_stack, std::size_t record_count) {
    platform::Records records;
    for (std::size_t k = 1; k <= record_count; ++k)
        records.push_back("Record " + std::to_string(k));
    std::string name(64, ' ');
    std::uint8_t check = 1;

    PaintBackground(window_stack.screen());
    using namespace platform::glyph;
    platform::WindowDef def{
        .row = 5,
        .col = 11,
        .rows = 18,
        .cols = 60,
        .paint = {{1, 1, 18, 60, ' ', kWindow},
                  {1, 1, 1, 60, kFullBlock, kFrame},
                  {18, 1, 18, 60, kLowerHalfBlock, kFrame},
                  {2, 1, 17, 1, kFullBlock, kFrame},
                  {2, 60, 17, 60, kFullBlock, kFrame},
                  {13, 3, 13, 58, kDoubleHorizontal, kRule}},
        .texts = {{2, 3, "Name:", kWindow}, {5, 3, "Records:", kWindow}},
        .fields = {platform::EntryField{.id = Name,
                                        .row = 2,
                                        .col = 10,
                                        .width = 20,
                                        .value = &name,
                                        .capacity = 64,
                                        .attr = kEntry,
                                        .focus_attr = kFocus},
                   platform::CheckBox{.id = Check,
                                      .row = 3,
                                      .col = 3,
                                      .value = &check,
                                      .label = "Tick me",
                                      .attr = kWindow,
                                      .focus_attr = 0x7E},
                   platform::ListBox{.id = List,
                                     .row = 6,
                                     .col = 3,
                                     .rows = 6,
                                     .cols = 40,
                                     .records = &records,
                                     .attr = kWindow,
                                     .highlight_attr = kHighlight},
                   platform::Button{.id = HaltButton,
                                    .row = 15,
                                    .col = 10,
                                    .caption = " Halt Window ",
                                    .attr = kEntry,
                                    .focus_attr = kFocus},
                   platform::Button{.id = QuitButton,
                                    .row = 15,
                                    .col = 35,
                                    .caption = " Quit ",
                                    .attr = kEntry,
                                    .focus_attr = kFocus}},
    };
    platform::Window window(window_stack, std::move(def));
    for (;;) {
        const platform::Completion c = window.run();
        ShowStatus(window_stack, c, name, check, window.highlighted(List));
        if (c.completed == HaltButton) {
            platform::ShowHaltWindow(window_stack,
                                     "The demo's halt window: Continue goes back to the demo, "
                                     "Halt ends it.");
        } else if (c.completed == QuitButton) {
            return 0;
        }
    }
}

}  // namespace

// The file of --temp-file: created and registered for removal at exit.
class TempFile {
  public:
    explicit TempFile(std::string path) : path_(std::move(path)) {
        if (path_.empty())
            return;
        std::ofstream(path_) << "in use\n";
        platform::RegisterExitCleanup(path_.c_str());
    }
    ~TempFile() {
        if (path_.empty())
            return;
        platform::UnregisterExitCleanup(path_.c_str());
        std::remove(path_.c_str());
    }
    TempFile(const TempFile&) = delete;
    TempFile& operator=(const TempFile&) = delete;

  private:
    std::string path_;
};

int main(int argc, char** argv) {
    std::size_t record_count = 20;
    std::string temp_path;
    for (int k = 1; k < argc; ++k) {
        const std::string_view arg = argv[k];
        char* end = nullptr;
        if (arg == "--temp-file" && k + 1 < argc) {
            temp_path = argv[++k];
        } else if (!arg.empty() && (record_count = std::strtoul(argv[k], &end, 10), *end == '\0')) {
            continue;
        } else {
            std::fprintf(stderr, "usage: xpk_window_demo [N] [--temp-file PATH]\n");
            return 2;
        }
    }
    const TempFile temp(temp_path);
    try {
        const auto terminal = platform::OpenTerminal();
        platform::WindowStack window_stack(*terminal);
        return RunDemo(window_stack, record_count);
    } catch (const platform::TerminalUnavailable& e) {
        std::fprintf(stderr, "xpk_window_demo: %s\n", e.what());
        return 1;
    } catch (const platform::ProgramExit& e) {
        return e.code;
    }
}
