// SPDX-License-Identifier: MIT
// The program's form and engine on the real terminal, with the engine's way
// to the form slowed on purpose, so that a test can look at the screen while
// a generation is still running, on any machine:
//
//   xpk_gated_form FIFO N
//
// Before the Nth progress line of a generation the channel lets a frame
// pass; after it, it waits until the test writes a byte into the FIFO. Every
// other call goes to the form as it comes.

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include "engine/conversion_engine.hpp"
#include "platform/core/program_exit.hpp"
#include "platform/core/write_signals.hpp"
#include "platform/screen/window_stack.hpp"
#include "platform/terminal/open_terminal.hpp"
#include "ui/main_form.hpp"
#include "ui/title_screen.hpp"

namespace {

class GatedChannel final : public engine::UserChannel {
  public:
    GatedChannel(engine::UserChannel& form, std::string gate, long gated_line)
        : form_(form), gate_(std::move(gate)), gated_line_(gated_line) {}

    void addProgressLine(const char* text, std::size_t length) override {
        if (++lines_ != gated_line_) {
            form_.addProgressLine(text, length);
            return;
        }
        std::this_thread::sleep_for(platform::kFrameTime);  // a frame is due
        form_.addProgressLine(text, length);
        const int fd = open(gate_.c_str(), O_RDONLY | O_CLOEXEC);
        char byte;
        if (fd < 0 || read(fd, &byte, 1) != 1) {
            std::perror("xpk_gated_form: the gate");
            std::_Exit(3);
        }
        close(fd);
    }
    void showHaltWindow(const char* text, std::size_t length) override {
        form_.showHaltWindow(text, length);
    }
    void checkForInterrupt() override { form_.checkForInterrupt(); }

  private:
    engine::UserChannel& form_;
    std::string gate_;
    long gated_line_;
    long lines_ = 0;
};

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: xpk_gated_form FIFO N\n");
        return 2;
    }
    platform::IgnoreWriteSignals();
    auto terminal = platform::OpenTerminal();
    int code = 0;
    try {
        platform::WindowStack window_stack(*terminal);
        window_stack.screen().clear();
        ui::TitleScreen title(window_stack);
        ui::MainForm form(window_stack);
        GatedChannel channel(form, argv[1], std::atol(argv[2]));
        engine::ConversionEngine engine(channel);
        form.runEventLoop([&engine](const engine::ConversionRequest& request) {
            engine.generateInterfaceSource(request);
        });
    } catch (const platform::ProgramExit& exit) {
        code = exit.code;
    }
    return code;
}
