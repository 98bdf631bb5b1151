// SPDX-License-Identifier: MIT
#include "engine/module_names.hpp"

#include "platform/core/ascii.hpp"

namespace engine {
namespace {

bool BreaksTheModule(char c) {
    switch (c) {
        case ' ':
        case '\'':
        case '"':
        case '(':
        case ')':
        case ',':
        case '!':
            return true;
        default:
            return platform::IsControlCharacter(c);
    }
}

bool HoldsNoBreakingCharacter(std::string_view name) {
    for (const char c : name) {
        if (BreaksTheModule(c))
            return false;
    }
    return true;
}

}  // namespace

std::string_view BaseName(std::string_view name) {
    if ((name.size() > 1 && name[1] == ':') || (name.size() > 2 && name[2] == ':')) {
        name.remove_prefix(name.find(':') + 1);
    }
    const std::size_t separator = name.find_last_of("\\/");
    if (separator != std::string_view::npos)
        name.remove_prefix(separator + 1);
    // Cuts at the last dot once the directory is gone, so a dot in a directory name is not taken
    // for an extension: C:\SRC.1\LONGMODULE.V2.BIN becomes LONGMODULE.V2 here and LONGMODU below.
    // A name such as .BIN becomes empty.
    for (std::size_t i = name.size(); i-- > 0;) {
        if (name[i] == '.' && (i + 1 == name.size() || name[i + 1] != '.')) {
            name = name.substr(0, i);
            break;
        }
    }
    return name.substr(0, 8);
}

bool IsValidRoutineName(std::string_view name) {
    // The empty test is separate because the character scan passes an empty name.
    return !name.empty() && HoldsNoBreakingCharacter(name);
}

bool IsValidBinaryFileName(std::string_view binary_file_name) {
    // Only the base name is tested, so a blank in the directory, in the extension or past the
    // eighth character is accepted.
    return HoldsNoBreakingCharacter(BaseName(binary_file_name));
}

}  // namespace engine
