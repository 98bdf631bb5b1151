// SPDX-License-Identifier: MIT
// The README's worked example module is the clock example's golden module;
// a test that fails prints what to paste. (Its command samples run on the
// shipped examples in command_line_docs_test.cpp.)

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <string_view>

#include "ui/tests/test_support.hpp"

namespace {

using namespace ui_test;

// The text from the line after the marker to the line that begins with the
// end, or nothing when the README lacks either.
std::string After(const std::string& text, std::string_view marker, std::string_view end) {
    const std::size_t from = text.find(marker);
    if (from == std::string::npos)
        return "";
    const std::size_t start = from + marker.size();
    const std::size_t stop = text.find(end, start);
    return stop == std::string::npos ? "" : text.substr(start, stop - start);
}

class Readme : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_FALSE(readme_.empty()) << XPK_README; }
    const std::string readme_ = ReadFile(XPK_README);
};

// The sample shows the module indented by four blanks, its tabs as arrows,
// without the CR of its line ends.
TEST_F(Readme, WorkedExampleIsTheGoldenModule) {
    const std::string_view intro = "gives (tabs shown as `→`):\n\n";
    std::istringstream sample(After(readme_, intro, "\n#"));
    std::string module;
    for (std::string line; std::getline(sample, line);) {
        if (!line.empty() && line.rfind("    ", 0) != 0)
            break;  // the text after the sample
        line.erase(0, 4);
        for (std::size_t at = line.find("→"); at != std::string::npos; at = line.find("→", at))
            line.replace(at, std::string_view("→").size(), "\t");
        module += line + "\r\n";
    }
    while (module.size() >= 4 && module.compare(module.size() - 4, 4, "\r\n\r\n") == 0)
        module.erase(module.size() - 2);
    const std::string golden = ClockGoldenModule();
    if (module != golden) {
        std::string shown;
        std::istringstream lines(golden);
        for (std::string line; std::getline(lines, line);) {
            line.pop_back();  // the CR
            for (std::size_t at = line.find('\t'); at != std::string::npos; at = line.find('\t'))
                line.replace(at, 1, "→");
            shown += line.empty() ? "\n" : "    " + line + "\n";
        }
        ADD_FAILURE() << "the README's worked example differs from "
                      << "tests/support/conversion/clock_example.qrn; put this after its \""
                      << intro << "\":\n"
                      << shown;
    }
}

}  // namespace
