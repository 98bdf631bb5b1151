#pragma once
// The engine's state for the whole run: the message buffer, the copies of the
// latest request and the two routine tables.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "engine/conversion.hpp"
#include "engine/routine_tables.hpp"
#include "platform/core/name_limit.hpp"

namespace engine {

inline constexpr std::size_t kMessageTextSize = 512;

class ConversionEngine::State {
  public:
    explicit State(UserChannel& user) : user_(user) {}

    // Formats into MessageText, printf-style, cut to what fits; returns the
    // length of the text that stands there.
    std::size_t Format(const char* format, ...) __attribute__((format(printf, 2, 3)));

    // Hands MessageText (Format's result) to the progress list or the halt
    // window. ShowMessage may throw (Halt).
    void AddProgressLine(std::size_t length) { user_.AddProgressLine(MessageText, length); }
    void ShowMessage(std::size_t length) { user_.ShowHaltWindow(MessageText, length); }

    // Copies a typed name into one of the 65-byte buffers: at most 64
    // characters, then a NUL; the rest of the buffer is cleared.
    static void StoreName(char (&buffer)[platform::kMaxNameLength + 1], std::string_view name);

    char MessageText[kMessageTextSize] = {};
    char BinaryFileName[platform::kMaxNameLength + 1] = {};
    char PrototypeFileName[platform::kMaxNameLength + 1] = {};
    char SourceFileName[platform::kMaxNameLength + 1] = {};
    std::uint8_t AllowSwap = 0;

    RecordList<BinaryRoutine> RoutineList;
    RecordList<InterfaceRoutine> InterfaceList;

  private:
    UserChannel& user_;
};

}  // namespace engine
