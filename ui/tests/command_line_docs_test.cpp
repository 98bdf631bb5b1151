// SPDX-License-Identifier: MIT
// The README's usage and the manual page's options are the option table's:
// a test keeps them equal and prints what to paste when they differ.

#include <gtest/gtest.h>

#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>

#include "ui/command_line_options.hpp"

namespace {

std::string Whole(const char* name) {
    std::ifstream in(name);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// What stands between the two markers; nullopt when they are missing.
std::optional<std::string> Between(const std::string& text, std::string_view begin,
                                   std::string_view end) {
    const std::size_t from = text.find(begin);
    const std::size_t to = text.find(end);
    if (from == std::string::npos || to == std::string::npos || to < from)
        return std::nullopt;
    return text.substr(from + begin.size(), to - from - begin.size());
}

TEST(CommandLineDocs, ReadmeShowsTheUsageAsHelpGivesIt) {
    const std::string readme = Whole(XPK_README);
    ASSERT_FALSE(readme.empty()) << XPK_README;
    const auto usage = Between(readme, "<!-- begin usage -->\n", "<!-- end usage -->");
    ASSERT_TRUE(usage) << "README.md has no <!-- begin usage --> and <!-- end usage -->";
    const std::string expected = "```sh\n" + std::string(ui::UsageSynopsis()) + "```\n";
    EXPECT_EQ(*usage, expected)
        << "README.md's usage differs from command_line_options.cpp; put this between its "
           "markers:\n"
        << expected;
    // --help begins with the same forms.
    EXPECT_NE(ui::HelpText().find("Usage: xpklink\n       xpklink [--no-swap]"), std::string::npos);
}

TEST(CommandLineDocs, ManualPageListsTheOptionsOfTheTable) {
    const std::string manual = Whole(XPK_MANUAL);
    ASSERT_FALSE(manual.empty()) << XPK_MANUAL;
    constexpr std::string_view kBegin = ".\\\" begin options, from ui/command_line_options.cpp\n";
    constexpr std::string_view kEnd = ".\\\" end options\n";
    const auto options = Between(manual, kBegin, kEnd);
    ASSERT_TRUE(options) << "xpklink.1.in has no " << kBegin << " and " << kEnd;
    EXPECT_EQ(*options, ui::ManualOptions())
        << "xpklink.1.in's options differ from command_line_options.cpp; put this between its "
           "markers:\n"
        << ui::ManualOptions();
}

// Whether the usage names the option as a word of its own ("-v" is no
// part of "--version").
bool UsageNames(std::string_view option) {
    const std::string_view usage = ui::UsageSynopsis();
    for (std::size_t at = usage.find(option); at != std::string_view::npos;
         at = usage.find(option, at + 1)) {
        const char before = at > 0 ? usage[at - 1] : ' ';
        const std::size_t after = at + option.size();
        const char next = after < usage.size() ? usage[after] : '\n';
        if ((before == ' ' || before == '[') && (next == ' ' || next == ']' || next == '\n'))
            return true;
    }
    return false;
}

// The usage names every option of the table, as --help lists them, by its
// letter or its long name.
TEST(CommandLineDocs, TheUsageNamesEveryOption) {
    const std::string help = ui::HelpText();
    const std::size_t from = help.find("Options:\n");
    ASSERT_NE(from, std::string::npos) << help;
    std::istringstream lines(help.substr(from, help.find("\n\n", from) - from));
    int options = 0;
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("  -", 0) != 0 && line.rfind("      --", 0) != 0)
            continue;
        ++options;
        const std::size_t start = line.find_first_not_of(' ');
        std::istringstream words(line.substr(start, line.find("  ", start) - start));
        bool named = false;
        for (std::string word; words >> word;) {
            if (word.back() == ',')
                word.pop_back();
            named = named || (word[0] == '-' && UsageNames(word));
        }
        EXPECT_TRUE(named) << line;
    }
    // As many as the manual page lists: none of the lines was passed over.
    const std::string manual = ui::ManualOptions();
    int paragraphs = 0;
    for (std::size_t at = manual.find(".TP\n"); at != std::string::npos;
         at = manual.find(".TP\n", at + 1))
        ++paragraphs;
    EXPECT_EQ(options, paragraphs) << help;
    EXPECT_GT(options, 0) << help;
}

}  // namespace
