// SPDX-License-Identifier: MIT
#pragma once
// The main form: the three file names, the swap flag, the progress list and
// the two buttons, with the event loop that is the outermost loop of the
// program.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/conversion_engine.hpp"
#include "platform/core/name_limit.hpp"
#include "platform/screen/fields/list_box.hpp"
#include "platform/screen/window.hpp"
#include "platform/screen/window_stack.hpp"

namespace ui {

// The blank-padded variable of a name field; the user can type a whole name.
inline constexpr std::size_t kFileFieldLength = platform::kMaxNameLength + 1;
inline constexpr int kFileFieldWidth = 25;  // columns shown
inline constexpr std::size_t kProgressLineLength = 255;

// The ids of the form's fields; the form's table gives each field its id, and
// the order of the table is the order in which the cursor moves.
enum MainFormField : platform::FieldId {
    BinaryField = 1,
    PrototypeField = 2,
    SourceField = 3,
    ProgressField = 4,
    SwapField = 5,
    GenerateField = 6,
    ContinueField = 7,
};

// The form's variables; they keep their values for the whole run.
struct MainFormVariables {
    std::string binary_file_field = std::string(kFileFieldLength, ' ');
    std::string prototype_file_field = std::string(kFileFieldLength, ' ');
    std::string source_file_field = std::string(kFileFieldLength, ' ');
    std::uint8_t swap_flag_field = 1;
    // The progress lines, never shortened: each as it came, at most 255
    // characters, shown blank-padded.
    platform::Records progress_list;
    std::string selected_file_name;  // the file selection dialog's result
};

platform::WindowDef MainFormDefinition(MainFormVariables& vars);

// A text without its trailing blanks; leading blanks stay.
std::string_view Clip(std::string_view text);

// What runs one generation: the conversion engine in the program, a fake in
// tests.
using Generator = std::function<void(const engine::ConversionRequest&)>;

class MainForm : public engine::UserChannel {
  public:
    // Opens the form over the screen with the cursor in field 1; the screen
    // is given back when the form goes.
    explicit MainForm(platform::WindowStack& window_stack);
    virtual ~MainForm() = default;
    MainForm(const MainForm&) = delete;
    MainForm& operator=(const MainForm&) = delete;

    // Runs until the user presses " Continue ".
    void runEventLoop(const Generator& generator);

    // Acts on one completed field; false when the loop is to end.
    bool handleCompletion(platform::Completion done, const Generator& generator);

    // Appends a line to the progress list, cut to 255 characters (the list
    // shows it blank-padded); once a frame is due it makes the last line
    // current, shows the list and looks for a Ctrl-C.
    void addProgressLine(const char* text, std::size_t length) override;
    // The halt window; Halt ends the program by throwing ProgramExit.
    void showHaltWindow(const char* text, std::size_t length) override;
    // Looks for a Ctrl-C typed meanwhile, which ends the program; other keys
    // stay queued for the form.
    void checkForInterrupt() override;

    MainFormVariables& variables() { return vars_; }
    platform::Window& window() { return window_; }

  private:
    void checkInputName(std::string& field, std::string_view mask);
    void checkSourceName();
    void selectFile(std::string& field, std::string_view mask);
    void showMessage(std::string_view text) { showHaltWindow(text.data(), text.size()); }
    void generate(const Generator& generator);
    void drawProgress();  // the last line current and the list drawn

    platform::WindowStack& window_stack_;
    MainFormVariables vars_;
    platform::Window window_;     // bound to vars_, so opened after it
    bool progress_drawn_ = true;  // false while lines wait for a frame
};

}  // namespace ui
