#pragma once
// The conversion engine's entry point: from a ConversionRequest to the
// finished interface source module.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

namespace engine {

// What the main form hands over: the three names clipped of trailing blanks
// (an empty name is allowed) and the swap flag.
struct ConversionRequest {
    std::string_view BinaryFileName;
    std::string_view PrototypeFileName;
    std::string_view SourceFileName;
    std::uint8_t AllowSwap = 1;
};

// The two ways the engine reaches the user, supplied by the caller.
class UserChannel {
  public:
    // Appends one line to the progress list and shows it at once.
    virtual void AddProgressLine(const char* text, std::size_t length) = 0;
    // Shows a message in the halt window and returns when the user chooses
    // Continue. Halt ends the program by throwing out of this call
    // (platform::ProgramExit); the engine closes its files and removes its
    // temporary file as the exception passes.
    virtual void ShowHaltWindow(const char* text, std::size_t length) = 0;
    // Called between the phases of a generation and before the finished
    // module is put in place, so that the user can end the program (Ctrl-C)
    // while a long generation runs. It may end the program by throwing
    // platform::ProgramExit, as Halt does, or by a signal; either way the old
    // module stays. Nothing by default.
    virtual void CheckForInterrupt() {}

  protected:
    ~UserChannel() = default;
};

// The engine's state for the whole run: MessageText, the copies of the latest
// request and the two routine tables. One object lives as long as the program.
class ConversionEngine {
  public:
    explicit ConversionEngine(UserChannel& user);
    ~ConversionEngine();
    ConversionEngine(const ConversionEngine&) = delete;
    ConversionEngine& operator=(const ConversionEngine&) = delete;

    // Runs one generation to its end or to its first failure, which has been
    // shown in the halt window by then. No result: the user learns the outcome
    // from the progress list and the halt window.
    void GenerateInterfaceSource(const ConversionRequest& request);

    class State;  // defined in the engine's own headers

    // The engine's tables and buffers, for tests that look inside.
    State& state() { return *state_; }

  private:
    UserChannel& user_;
    std::unique_ptr<State> state_;
};

}  // namespace engine
