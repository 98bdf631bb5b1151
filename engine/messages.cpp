// SPDX-License-Identifier: MIT
#include "engine/messages.hpp"

#include <array>
#include <charconv>
#include <cstring>
#include <iterator>

namespace engine {
namespace {

// Every message by its code; each %s takes the next name.
struct MessageRow {
    Message code;
    std::string_view format;
};

// The order of the %s places is the order in which callers must pass the names:
// DoesNotDeclareFunction takes the file first and then the routine, InvalidSyntax and
// InvalidReturnType the routine first. The order of the rows is free, since FormatOf compares
// codes.
constexpr MessageRow kMessages[] = {
    {Message::CouldNotOpenForReading, "Could Not Open %s For Reading"},
    {Message::CouldNotOpenForWriting, "Could Not Open %s For Writing"},
    {Message::IsOneOfTheInputFiles, "%s Is One Of The Input Files"},
    {Message::CouldNotWrite, "Could Not Write %s"},
    {Message::InvalidBinaryFileName, "XPK Binary File Name:(%s) Is Not Valid"},
    {Message::CouldNotReadBinary, "Could Not Read %s"},
    {Message::InvalidSignature, "Invalid XPK Signature: %s is not a XPK"},
    {Message::CouldNotReadRoutineDescriptor, "Could Not Read Routine Descriptor in %s"},
    {Message::TooManyParameters, "Too Many Parameter In Procedure Definition %s"},
    {Message::CouldNotReadParameterDescriptor, "Could Not Read Parameter Descriptor in %s"},
    {Message::InvalidRoutineName, "Invalid Routine Name In %s"},
    {Message::CouldNotReadPrototype, "Could not read %s"},
    {Message::DoesNotDeclareFunction, "%s Does Not Declare Function %s"},
    {Message::InvalidSyntax, "Function %s Has Invalid Syntax In %s"},
    {Message::InvalidReturnType, "Function %s Has Invalid Return Type In %s"},
    {Message::InsufficientMemory, "Insufficient Memory"},
    {Message::AlreadyExists, "%s Already Exists Select Continue To Rewrite It."},
    {Message::InvalidModuleName, "Interface Source Module Name:(%s) Is Not Valid"},
    {Message::ModuleIsOutOfDate, "%s is out of date"},
    {Message::ModuleDoesNotExist, "%s does not exist"},
};

// The rows' codes run from 0 without a gap, each once: a code given two rows,
// or one left without a row among the others, stops the build.
constexpr bool EachCodeOnce() {
    // With as many slots as rows, codes that all lie below kCount and never repeat must fill 0 to
    // kCount - 1 exactly.
    constexpr std::size_t kCount = std::size(kMessages);
    std::array<int, kCount> rows{};
    for (const MessageRow& row : kMessages) {
        const auto code = static_cast<std::size_t>(row.code);
        // The range test comes first, so that rows is not indexed past its end; the increment
        // yields the old count, so a second row with the same code fails.
        if (code >= kCount || rows[code]++ > 0)
            return false;
    }
    return true;
}
static_assert(EachCodeOnce());

std::string_view FormatOf(Message message) {
    for (const MessageRow& row : kMessages) {
        if (row.code == message)
            return row.format;
    }
    // Reached for a code that has no row; the empty format then makes an empty message.
    return {};
}

// The progress lines: a label whose colon stands in the same column on every
// line, then the value.
constexpr std::string_view kRoutineCount = "Number Of Routines     : ";
constexpr std::string_view kProcedureName = "Procedure Name         : ";
constexpr std::string_view kParameterCount = "Number Parameters      : ";
constexpr std::string_view kParameterType = "Parameter Type         : ";
constexpr std::array<std::string_view, 4> kParameterTypeWords{"STRING", "SHORT", "LONG", "SREAL"};

MessageText Line(std::string_view label, int value) {
    MessageText line;
    line << label << value;
    return line;
}

}  // namespace

MessageText& MessageText::operator<<(std::string_view text) {
    // length_ never exceeds kCapacity, so the subtraction cannot wrap, and the array's extra byte
    // is left for the NUL. With 500 characters held and 20 given, room is 11: 11 are copied and
    // length_ becomes 511.
    const std::size_t room = kCapacity - length_;
    const std::size_t take = text.size() < room ? text.size() : room;
    if (take > 0)
        std::memcpy(text_ + length_, text.data(), take);
    length_ += take;
    text_[length_] = '\0';
    return *this;
}

MessageText& MessageText::operator<<(int number) {
    char digits[16];
    // to_chars writes no NUL, so the length comes from the end pointer; 16 characters hold any
    // 32-bit int with its sign.
    const auto end = std::to_chars(digits, digits + sizeof digits, number).ptr;
    return *this << std::string_view(digits, static_cast<std::size_t>(end - digits));
}

namespace {

// The two overloads let one Format serve both results: this one cuts at the capacity, the
// std::string one grows.
void Append(MessageText& text, std::string_view piece) {
    text << piece;
}
void Append(std::string& text, std::string_view piece) {
    text += piece;
}

// The message's pieces and its names, in order.
template <typename Text>
Text Format(Message message, std::string_view first, std::string_view second) {
    std::string_view format = FormatOf(message);
    const std::string_view names[] = {first, second};
    std::size_t next_name = 0;
    Text text;
    // format shrinks from the front as each place is used, and the names are never searched, so a
    // %s inside a name stays as text. InvalidSyntax with F and A.CPY appends "Function ", F, " Has
    // Invalid Syntax In ", A.CPY and last the empty rest.
    for (std::size_t place; (place = format.find("%s")) != std::string_view::npos;) {
        Append(text, format.substr(0, place));
        if (next_name < 2)
            Append(text, names[next_name++]);
        format.remove_prefix(place + 2);
    }
    Append(text, format);
    return text;
}

}  // namespace

MessageText FormatMessage(Message message, std::string_view first, std::string_view second) {
    return Format<MessageText>(message, first, second);
}

std::string FormatWholeMessage(Message message, std::string_view first, std::string_view second) {
    return Format<std::string>(message, first, second);
}

MessageText RoutineCountLine(int count) {
    return Line(kRoutineCount, count);
}

MessageText ProcedureNameLine(std::string_view name) {
    MessageText line;
    line << kProcedureName << name;
    return line;
}

MessageText ParameterCountLine(int count) {
    return Line(kParameterCount, count);
}

MessageText ParameterTypeLine(std::uint8_t type_byte) {
    MessageText line;
    // Bytes 0 to 2 pick their own word and every higher one the last, so 7 shows as SREAL and the
    // index stays within the table.
    line << kParameterType << kParameterTypeWords[type_byte < 3 ? type_byte : 3];
    return line;
}

}  // namespace engine
