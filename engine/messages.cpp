// SPDX-License-Identifier: MIT
#include "engine/messages.hpp"

#include <array>
#include <charconv>
#include <cstring>

namespace engine {
namespace {

// The messages, in the order of Message; each %s takes the next name.
constexpr std::array<std::string_view, 15> kMessages{
    "Could Not Open %s For Reading",
    "Could Not Open %s For Writing",
    "%s Is One Of The Input Files",
    "Could Not Write %s",
    "Could Not Read %s",
    "Invalid XPK Signature: %s is not a XPK",
    "Could Not Read Routine Descriptor in %s",
    "Too Many Parameter In Procedure Definition %s",
    "Could Not Read Parameter Descriptor in %s",
    "Invalid Routine Name In %s",
    "Could not read %s",
    "%s Does Not Declare Function %s",
    "Function %s Has Invalid Syntax In %s",
    "Function %s Has Invalid Return Type In %s",
    "Insufficient Memory",
};
static_assert(kMessages.size() == static_cast<std::size_t>(Message::InsufficientMemory) + 1);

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
    const auto end = std::to_chars(digits, digits + sizeof digits, number).ptr;
    return *this << std::string_view(digits, static_cast<std::size_t>(end - digits));
}

MessageText FormatMessage(Message message, std::string_view first, std::string_view second) {
    std::string_view format = kMessages[static_cast<std::size_t>(message)];
    const std::string_view names[] = {first, second};
    std::size_t next_name = 0;
    MessageText text;
    for (std::size_t place; (place = format.find("%s")) != std::string_view::npos;) {
        text << format.substr(0, place);
        if (next_name < 2)
            text << names[next_name++];
        format.remove_prefix(place + 2);
    }
    text << format;
    return text;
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
    line << kParameterType << kParameterTypeWords[type_byte < 3 ? type_byte : 3];
    return line;
}

}  // namespace engine
