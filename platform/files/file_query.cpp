// SPDX-License-Identifier: MIT
#include "platform/files/file_query.hpp"

#include <string>

#include "platform/core/ascii.hpp"
#include "platform/core/name_limit.hpp"

namespace platform {
namespace {

bool IsSeparator(char c) {
    return c == '\\' || c == '/';
}

bool IsForbiddenCharacter(char c) {
    constexpr std::string_view kForbidden = "\"*+,;<=>?[]|";
    return kForbidden.find(c) != std::string_view::npos;
}

// One part between separators (a drive "X:" counts with the first part, as
// the text before the first separator): at most 13 characters; at most one dot,
// except that the part may end in two dots in a row ("..", "NAME.."); and
// at most 3 characters after its last dot.
bool IsValidPart(std::string_view part) {
    if (part.size() > 13)
        return false;
    const std::size_t last_dot = part.rfind('.');
    if (last_dot == std::string_view::npos)
        return true;
    std::size_t dots = 0;
    for (const char c : part) {
        if (c == '.')
            ++dots;
    }
    const bool ends_in_two_dots = part.size() >= 2 && part.substr(part.size() - 2) == "..";
    if (dots > 1 && !(dots == 2 && ends_in_two_dots))
        return false;
    return part.size() - last_dot - 1 <= 3;
}

}  // namespace

bool IsValidPathName(std::string_view name) {
    name = name.substr(0, kMaxNameLength);
    if (!name.empty() && name.front() == ' ')
        return false;
    name = name.substr(0, name.find(' '));

    if (name.empty() || name.size() > 63)
        return false;
    if (IsSeparator(name.back()))
        return false;
    for (std::size_t i = 0; i < name.size(); ++i) {
        const char c = name[i];
        if (IsForbiddenCharacter(c))
            return false;
        if (c == ':' && (i != 1 || !IsAsciiLetter(name[0])))
            return false;
    }
    std::size_t start = 0;
    while (true) {
        const std::size_t slash = name.find_first_of("\\/", start);
        if (!IsValidPart(name.substr(start, slash - start)))
            return false;
        if (slash == std::string_view::npos)
            return true;
        start = slash + 1;
    }
}

}  // namespace platform
