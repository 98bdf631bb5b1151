// SPDX-License-Identifier: MIT
// The usage and the options wherever they are written (the README, the
// manual page, the Windows texts) are the option table's: a test keeps
// them equal and prints what to paste when they differ, or with
// XPK_REFRESH_DOCS=1 writes it. The examples that
// --help, the manual page and the README give run as typed on the files of
// examples/.

#include <sys/wait.h>

#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>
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

// A copy of text made from the option table, in a file of the source tree.
struct Copy {
    fs::path file;
    std::string text;              // the whole file
    std::size_t from = 0, to = 0;  // where the copy stands in it
    std::string shown() const { return text.substr(from, to - from); }
};

// The copy between two markers of the file; nullopt when they are missing.
std::optional<Copy> CopyBetween(const fs::path& file, std::string_view begin,
                                std::string_view end) {
    Copy copy{file, Whole(file)};
    const std::size_t from = copy.text.find(begin);
    const std::size_t to = copy.text.find(end);
    if (from == std::string::npos || to == std::string::npos || to < from + begin.size())
        return std::nullopt;
    copy.from = from + begin.size();
    copy.to = to;
    return copy;
}

// With XPK_REFRESH_DOCS=1 in the environment a copy that differs from the
// expected text is written over with it: true when it was.
bool Refreshed(const Copy& copy, const std::string& expected) {
    const char* refresh = std::getenv("XPK_REFRESH_DOCS");
    if (refresh == nullptr || *refresh == '\0' || copy.shown() == expected)
        return false;
    std::string text = copy.text;
    text.replace(copy.from, copy.to - copy.from, expected);
    std::ofstream(copy.file, std::ios::binary | std::ios::trunc) << text;
    return true;
}

// What a test says of a copy that differs: what to put in its place.
std::string Differs(const Copy& copy, std::string_view what, const std::string& expected) {
    return copy.file.string() + ": " + std::string(what) +
           " differs from command_line_options.cpp; write it from there with\n"
           "  XPK_REFRESH_DOCS=1 ctest --test-dir build -R CommandLineDocs\n"
           "or put this in its place:\n" +
           expected;
}

std::vector<std::string> Lines(std::string_view text) {
    std::vector<std::string> lines;
    std::istringstream in{std::string(text)};
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

TEST(CommandLineDocs, ReadmeShowsTheUsageAsHelpGivesIt) {
    const auto usage = CopyBetween(XPK_README, "<!-- begin usage -->\n", "<!-- end usage -->");
    ASSERT_TRUE(usage) << XPK_README " has no <!-- begin usage --> and <!-- end usage -->";
    const std::string expected = "```sh\n" + ui::UsageSynopsis() + "```\n";
    if (Refreshed(*usage, expected))
        GTEST_SKIP() << "wrote " << XPK_README;
    EXPECT_EQ(usage->shown(), expected) << Differs(*usage, "the usage", expected);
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
    struct Part {
        std::string_view name;
        std::string expected;
    };
    bool wrote = false;
    for (const Part& part :
         {Part{"synopsis", ui::ManualSynopsis()}, Part{"options", ui::ManualOptions()}}) {
        const std::string begin =
            ".\\\" begin " + std::string(part.name) + ", from ui/command_line_options.cpp\n";
        const std::string end = ".\\\" end " + std::string(part.name) + "\n";
        const auto copy = CopyBetween(XPK_MANUAL, begin, end);
        ASSERT_TRUE(copy) << XPK_MANUAL " has no " << begin << " and " << end;
        if (Refreshed(*copy, part.expected)) {
            wrote = true;
            continue;
        }
        EXPECT_EQ(copy->shown(), part.expected)
            << Differs(*copy, "the " + std::string(part.name), part.expected);
    }
    if (wrote)
        GTEST_SKIP() << "wrote " << XPK_MANUAL;
}

// The Windows README and manual show the forms and the options as --help
// does, each form indented by two, from a file of their own that the build
// puts in place of @XPK_WINDOWS_USAGE@.
TEST(CommandLineDocs, WindowsTextsShowTheUsageAndOptionsOfTheTable) {
    const fs::path windows = kSource / "packaging" / "windows";
    for (const char* text : {"README.txt.in", "xpklink.txt.in"}) {
        EXPECT_NE(Whole(windows / text).find("\n@XPK_WINDOWS_USAGE@\n"), std::string::npos)
            << windows / text << " does not take the usage from usage.txt";
    }
    const fs::path name = windows / "usage.txt";
    const std::string whole = Whole(name);
    ASSERT_FALSE(whole.empty()) << name;
    std::string expected;
    for (const std::string& line : Lines(ui::UsageSynopsis()))
        expected += "  " + line + "\n";
    expected += "\n";
    for (const std::string& line : Lines(ui::HelpOptions()))
        expected += line + "\n";
    const Copy usage{name, whole, 0, whole.size()};
    if (Refreshed(usage, expected))
        GTEST_SKIP() << "wrote " << name;
    EXPECT_EQ(usage.shown(), expected) << Differs(usage, "the usage and options", expected);
}

// The manual page's options as plain text, for the Windows manual: each
// option's tag indented by two, its paragraph filled under it indented by
// six, a blank line between. Italic words are placeholders and stand in
// capitals, as --help names them; bold stands as it is.
namespace plain_text {
// A macro line's arguments, a quoted one with its blanks.
std::vector<std::string> Arguments(std::string_view line) {
    std::vector<std::string> args;
    std::size_t i = 0;
    while (i < line.size()) {
        if (line[i] == ' ') {
            ++i;
            continue;
        }
        std::string arg;
        if (line[i] == '"') {
            for (++i; i < line.size() && line[i] != '"'; ++i)
                arg += line[i];
            ++i;
        } else {
            for (; i < line.size() && line[i] != ' '; ++i) {
                arg += line[i];
                if (line[i] == '\\' && i + 1 < line.size())
                    arg += line[++i];  // "\ " is a blank of the word
            }
        }
        args.push_back(arg);
    }
    return args;
}

// The roff escapes the option table uses; anything else fails.
std::string Unescaped(std::string_view text) {
    static const std::pair<std::string_view, std::string_view> kEscapes[] = {
        {"\\(lq", "\""}, {"\\(rq", "\""}, {"\\(aq", "'"}, {"\\-", "-"}, {"\\ ", " "}};
    std::string out;
    for (std::size_t i = 0; i < text.size();) {
        if (text[i] != '\\') {
            out += text[i++];
            continue;
        }
        bool known = false;
        for (const auto& [escape, plain] : kEscapes) {
            if (text.substr(i, escape.size()) == escape) {
                out += plain;
                i += escape.size();
                known = true;
                break;
            }
        }
        if (!known) {
            ADD_FAILURE() << "no plain text for the escape in: " << text;
            out += text[i++];
        }
    }
    return out;
}

std::string Upper(std::string text) {
    for (char& c : text)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

// A line in roff as plain text: a font macro's arguments in their
// fonts, the alternating ones (.BR, .IR...) run together.
std::string Line(const std::string& line) {
    if (line.empty() || line[0] != '.')
        return Unescaped(line);
    const std::size_t space = line.find(' ');
    const std::string macro = line.substr(1, space == std::string::npos ? space : space - 1);
    const std::vector<std::string> args =
        Arguments(space == std::string::npos ? "" : std::string_view(line).substr(space + 1));
    if (macro == "B" || macro == "I") {
        std::string words;
        for (const std::string& arg : args)
            words += (words.empty() ? "" : " ") + arg;
        words = Unescaped(words);
        return macro == "I" ? Upper(words) : words;
    }
    if (macro.size() == 2 && std::string_view("BIR").find(macro[0]) != std::string::npos &&
        std::string_view("BIR").find(macro[1]) != std::string::npos) {
        std::string words;
        for (std::size_t k = 0; k < args.size(); ++k) {
            const std::string word = Unescaped(args[k]);
            words += macro[k % 2] == 'I' ? Upper(word) : word;
        }
        return words;
    }
    ADD_FAILURE() << "no plain text for the macro in: " << line;
    return line;
}

// The words filled into lines of at most kWidth columns.
std::string Filled(const std::string& words, std::string_view indent) {
    constexpr std::size_t kWidth = 74;
    std::string text, line;
    std::istringstream in(words);
    for (std::string word; in >> word;) {
        if (!line.empty() && line.size() + 1 + word.size() > kWidth) {
            text += line + "\n";
            line.clear();
        }
        line += line.empty() ? std::string(indent) + word : " " + word;
    }
    return line.empty() ? text : text + line + "\n";
}

// The options of the manual page (".TP", its tag, its paragraph).
std::string Options(const std::string& roff) {
    std::string text;
    std::string words;
    bool tag = false;
    const auto paragraph = [&] {
        if (!words.empty())
            text += Filled(words, "      ");
        words.clear();
    };
    for (const std::string& line : Lines(roff)) {
        if (line == ".TP") {
            paragraph();
            if (!text.empty())
                text += "\n";
            tag = true;
        } else if (tag) {
            std::string shown = Line(line);
            // Windows also takes /? for the help.
            if (shown == "-h, --help")
                shown += ", /?";
            text += "  " + shown + "\n";
            tag = false;
        } else {
            words += " " + Line(line);
        }
    }
    paragraph();
    return text;
}
}  // namespace plain_text

// The Windows manual lists the options of the table, in its order, each
// paragraph the manual page's in plain text.
TEST(CommandLineDocs, WindowsManualShowsTheOptionsOfTheTable) {
    const fs::path name = kSource / "packaging" / "windows" / "xpklink.txt.in";
    auto options = CopyBetween(name, "\nOPTIONS\n", "\nKEYS\n");
    ASSERT_TRUE(options) << name << " has no OPTIONS and KEYS";
    // The options begin at the first tag, after the section's words on them.
    const std::size_t first = options->text.find("\n  -", options->from);
    ASSERT_LT(first, options->to) << options->shown();
    options->from = first + 1;
    const std::string expected = plain_text::Options(ui::ManualOptions());
    if (Refreshed(*options, expected))
        GTEST_SKIP() << "wrote " << name;
    EXPECT_EQ(options->shown(), expected) << Differs(*options, "the OPTIONS", expected);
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
