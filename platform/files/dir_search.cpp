// SPDX-License-Identifier: MIT
#include "platform/files/dir_search.hpp"

#include "platform/core/ascii.hpp"

namespace platform {
namespace {

// "*" any run of characters (dots included), "?" exactly one character,
// everything else itself without regard to ASCII case. Iterative, with one
// point to return to for the last "*", so a long mask cannot blow up.
bool MatchWildcards(std::string_view mask, std::string_view name) {
    std::size_t m = 0;
    std::size_t n = 0;
    std::size_t star = std::string_view::npos;
    std::size_t star_n = 0;
    while (n < name.size()) {
        if (m < mask.size() && mask[m] == '*') {
            star = m++;
            star_n = n;
        } else if (m < mask.size() &&
                   (mask[m] == '?' || AsciiUpper(mask[m]) == AsciiUpper(name[n]))) {
            ++m;
            ++n;
        } else if (star != std::string_view::npos) {
            m = star + 1;
            n = ++star_n;
        } else {
            return false;
        }
    }
    while (m < mask.size() && mask[m] == '*')
        ++m;
    return m == mask.size();
}

}  // namespace

// Beyond plain wildcards, two DOS rules:
// - "*.*" matches every name, also one without a dot;
// - a mask that ends in "." also matches a name without a dot that matches
//   the mask before that dot: "*." lists the names without an extension and
//   "README." finds README.
bool MatchesDosMask(std::string_view mask, std::string_view name) {
    if (mask.empty() || name.empty())
        return false;
    if (mask == "*.*")
        return true;
    if (MatchWildcards(mask, name))
        return true;
    if (mask.back() == '.' && name.find('.') == std::string_view::npos) {
        return MatchWildcards(mask.substr(0, mask.size() - 1), name);
    }
    return false;
}

std::string_view PatternDirectory(std::string_view pattern) {
    // What stands up to the last separator, or the drive alone ("A:*.BIN").
    const std::size_t separator = pattern.find_last_of("\\/");
    if (separator != std::string_view::npos)
        return pattern.substr(0, separator + 1);
    if (pattern.size() >= 2 && IsAsciiLetter(pattern[0]) && pattern[1] == ':')
        return pattern.substr(0, 2);
    return {};
}

}  // namespace platform
