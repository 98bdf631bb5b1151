// SPDX-License-Identifier: MIT
#pragma once
// Every message of the halt window, the main form's and the engine's, and the
// lines of the progress list: in one table (messages.cpp), formatted there.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace engine {

// What the halt window says: when a generation fails, or when the main form
// questions the module's name.
enum class Message : std::uint8_t {
    // The driver's.
    CouldNotOpenForReading,  // the binary's or the prototype file's name
    CouldNotOpenForWriting,  // source_file_name
    IsOneOfTheInputFiles,    // source_file_name
    CouldNotWrite,           // source_file_name
    InvalidBinaryFileName,   // the binary's name as the module carries it
    // The binary reader's.
    CouldNotReadBinary,               // binary_file_name
    InvalidSignature,                 // binary_file_name
    CouldNotReadRoutineDescriptor,    // binary_file_name
    TooManyParameters,                // the routine's name
    CouldNotReadParameterDescriptor,  // binary_file_name
    InvalidRoutineName,               // binary_file_name
    // The prototype parser's.
    CouldNotReadPrototype,   // prototype_file_name
    DoesNotDeclareFunction,  // prototype_file_name, the routine's name
    InvalidSyntax,           // the routine's name, prototype_file_name
    InvalidReturnType,       // the routine's name, prototype_file_name
    // Any phase's.
    InsufficientMemory,
    // The main form's, on leaving the module's field.
    AlreadyExists,      // source_file_name
    InvalidModuleName,  // source_file_name
    // The command line's, comparing a module on disk with the one that
    // would be written.
    ModuleIsOutOfDate,   // source_file_name
    ModuleDoesNotExist,  // source_file_name
};

// One text as the progress list or the halt window receives it: at most 511
// characters, NUL-terminated; what does not fit is cut.
class MessageText {
  public:
    static constexpr std::size_t kCapacity = 511;

    MessageText() { text_[0] = '\0'; }

    const char* data() const { return text_; }
    std::size_t size() const { return length_; }
    std::string_view view() const { return {text_, length_}; }

    MessageText& operator<<(std::string_view text);
    MessageText& operator<<(int number);

  private:
    char text_[kCapacity + 1];
    std::size_t length_ = 0;
};

// The message's text with its names put in for its places, in order.
MessageText FormatMessage(Message message, std::string_view first = {},
                          std::string_view second = {});
// The same text whole, however long the names (host paths on the command
// line may be).
std::string FormatWholeMessage(Message message, std::string_view first = {},
                               std::string_view second = {});

// The lines of the progress list that echo the binary's routine table.
MessageText RoutineCountLine(int count);
MessageText ProcedureNameLine(std::string_view name);
MessageText ParameterCountLine(int count);
MessageText ParameterTypeLine(std::uint8_t type_byte);  // as the binary holds it

}  // namespace engine
