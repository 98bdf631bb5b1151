// SPDX-License-Identifier: MIT
// The usage and the options wherever they are written (the README, the
// manual page, the Windows README) are the option table's: a test keeps
// them equal and prints what to paste when they differ. The examples that
// --help, the manual page and the README give run as typed on the files of
// examples/.

#include <sys/wait.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "tests/support/temp_dir.hpp"
#include "ui/command_line_options.hpp"

namespace {

namespace fs = std::filesystem;

std::string Whole(const fs::path& name) {
    std::ifstream in(name, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

const fs::path kSource = fs::path(XPK_README).parent_path();

// What stands between the two markers; nullopt when they are missing.
std::optional<std::string> Between(const std::string& text, std::string_view begin,
                                   std::string_view end) {
    const std::size_t from = text.find(begin);
    const std::size_t to = text.find(end);
    if (from == std::string::npos || to == std::string::npos || to < from)
        return std::nullopt;
    return text.substr(from + begin.size(), to - from - begin.size());
}

std::vector<std::string> Lines(std::string_view text) {
    std::vector<std::string> lines;
    std::istringstream in{std::string(text)};
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

TEST(CommandLineDocs, ReadmeShowsTheUsageAsHelpGivesIt) {
    const std::string readme = Whole(XPK_README);
    ASSERT_FALSE(readme.empty()) << XPK_README;
    const auto usage = Between(readme, "<!-- begin usage -->\n", "<!-- end usage -->");
    ASSERT_TRUE(usage) << "README.md has no <!-- begin usage --> and <!-- end usage -->";
    const std::string expected = "```sh\n" + ui::UsageSynopsis() + "```\n";
    EXPECT_EQ(*usage, expected)
        << "README.md's usage differs from command_line_options.cpp; put this between its "
           "markers:\n"
        << expected;
    // --help begins with the same forms, a form that does not fit in its
    // line going on in the next, further indented.
    const std::vector<std::string> help = Lines(ui::HelpText());
    ASSERT_FALSE(help.empty());
    EXPECT_EQ(help[0], "Usage: xpklink");
    std::vector<std::string> forms;
    for (std::size_t i = 1; i < help.size() && !help[i].empty(); ++i) {
        const std::string_view line = help[i];
        if (line.rfind("        ", 0) == 0 && !forms.empty())
            forms.back() += " " + std::string(line.substr(line.find_first_not_of(' ')));
        else if (line.rfind("       xpklink ", 0) == 0)
            forms.emplace_back(line.substr(7));
        else
            ADD_FAILURE() << "not a line of the usage: " << line;
    }
    EXPECT_EQ(forms, Lines(ui::UsageSynopsis()));
}

TEST(CommandLineDocs, ManualPageShowsTheSynopsisAndOptionsOfTheTable) {
    const std::string manual = Whole(XPK_MANUAL);
    ASSERT_FALSE(manual.empty()) << XPK_MANUAL;
    struct Part {
        std::string_view name;
        std::string expected;
    };
    for (const Part& part :
         {Part{"synopsis", ui::ManualSynopsis()}, Part{"options", ui::ManualOptions()}}) {
        const std::string begin =
            ".\\\" begin " + std::string(part.name) + ", from ui/command_line_options.cpp\n";
        const std::string end = ".\\\" end " + std::string(part.name) + "\n";
        const auto text = Between(manual, begin, end);
        ASSERT_TRUE(text) << "xpklink.1.in has no " << begin << " and " << end;
        EXPECT_EQ(*text, part.expected)
            << "xpklink.1.in's " << part.name
            << " differs from command_line_options.cpp; put this between its markers:\n"
            << part.expected;
    }
}

// The Windows README shows the forms and the options as --help does, each
// form indented by two; where it takes them from a file of their own
// (@XPK_WINDOWS_USAGE@), that file holds them.
TEST(CommandLineDocs, WindowsReadmeShowsTheUsageAndOptionsOfTheTable) {
    const fs::path windows = kSource / "packaging" / "windows";
    fs::path name = windows / "README.txt.in";
    std::string readme = Whole(name);
    ASSERT_FALSE(readme.empty()) << name;
    if (readme.find("@XPK_WINDOWS_USAGE@") != std::string::npos) {
        name = windows / "usage.txt";
        readme = Whole(name);
    }
    std::string expected;
    for (const std::string& line : Lines(ui::UsageSynopsis()))
        expected += "  " + line + "\n";
    expected += "\n";
    for (const std::string& line : Lines(ui::HelpOptions()))
        expected += line + "\n";
    EXPECT_NE(readme.find(expected), std::string::npos)
        << name << " does not show the usage and options of command_line_options.cpp; put "
        << "this in its place:\n"
        << expected;
}

// Whether the usage names the option as a word of its own ("-v" is no
// part of "--version").
bool UsageNames(std::string_view option) {
    const std::string usage = ui::UsageSynopsis();
    for (std::size_t at = usage.find(option); at != std::string::npos;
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

// The files of examples/ in a folder of that name, where the examples run.
class Examples : public ::testing::Test {
  protected:
    void SetUp() override {
        fs::create_directory(dir_);
        for (const char* name : {"CALENDAR.BIN", "CALENDAR.CPY"})
            fs::copy_file(kSource / "examples" / name, dir_ / name);
    }

    struct Ran {
        int status = -1;
        std::string out;
    };
    // One command line, run by the shell in the folder with the built
    // program first on PATH; its standard output.
    Ran run(const std::string& line) const {
        const auto quoted = [](const std::string& text) {
            std::string q = "'";
            for (const char c : text)
                q += c == '\'' ? std::string("'\\''") : std::string(1, c);
            return q + "'";
        };
        const std::string command =
            "cd " + quoted(dir_.string()) +
            " && PATH=" + quoted(fs::path(XPKLINK_PATH).parent_path().string()) + ":\"$PATH\" && " +
            line + " 2>/dev/null";
        Ran ran;
        FILE* pipe = ::popen(command.c_str(), "r");
        if (pipe == nullptr)
            return ran;
        char buffer[4096];
        for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
            ran.out.append(buffer, n);
        const int status = ::pclose(pipe);
        ran.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        return ran;
    }
    std::string module() const { return Whole(dir_ / "CALENDAR.QRN"); }

    test_support::TempDir root_;
    fs::path dir_ = root_.path() / "examples";
};

// --help's examples, one after the other; the one with --load-name writes
// the module that the first wrote.
TEST_F(Examples, HelpExamplesRunAsTyped) {
    const std::string help = ui::HelpText();
    const std::size_t from = help.find("\nExamples");
    ASSERT_NE(from, std::string::npos) << help;
    std::string first;
    int run_lines = 0;
    for (const std::string& line : Lines(help.substr(from))) {
        if (line.rfind("  xpklink ", 0) != 0)
            continue;
        ++run_lines;
        const Ran ran = run(line);
        EXPECT_EQ(ran.status, 0) << line;
        if (first.empty())
            first = module();
        else
            EXPECT_TRUE(module() == first) << line;
    }
    EXPECT_GE(run_lines, 4) << help;
    EXPECT_NE(first.find("BININIT(1,'CALENDAR.BIN')"), std::string::npos) << first;
}

// The manual page's examples of the command line (its EXAMPLES' lines that
// begin "xpklink ", roff's \- read as -).
TEST_F(Examples, ManualPageExamplesRunAsTyped) {
    const std::string manual = Whole(XPK_MANUAL);
    const std::size_t from = manual.find(".SH EXAMPLES");
    ASSERT_NE(from, std::string::npos);
    int run_lines = 0;
    for (std::string line : Lines(manual.substr(from, manual.find(".SH ", from + 1) - from))) {
        if (line.rfind("xpklink ", 0) != 0)
            continue;
        for (std::size_t at; (at = line.find("\\-")) != std::string::npos;)
            line.erase(at, 1);
        ++run_lines;
        EXPECT_EQ(run(line).status, 0) << line;
    }
    EXPECT_GE(run_lines, 3);
}

// The README's samples: each "$ xpklink ..." line in a text block, and the
// lines under it up to the next "$ " or the block's end, what it prints.
TEST_F(Examples, ReadmeSamplesPrintWhatTheyShow) {
    const std::vector<std::string> lines = Lines(Whole(XPK_README));
    int samples = 0;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (lines[i].rfind("$ xpklink ", 0) != 0)
            continue;
        std::string shown;
        std::size_t next = i + 1;
        for (; next < lines.size() && lines[next].rfind("$ ", 0) != 0 &&
               lines[next].rfind("```", 0) != 0;
             ++next)
            shown += lines[next] + "\n";
        ++samples;
        const Ran ran = run(lines[i].substr(2));
        EXPECT_EQ(ran.status, 0) << lines[i];
        EXPECT_EQ(ran.out, shown) << lines[i];
        i = next - 1;
    }
    EXPECT_GE(samples, 2);
}

}  // namespace
