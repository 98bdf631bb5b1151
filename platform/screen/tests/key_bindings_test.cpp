// SPDX-License-Identifier: MIT
// The key table: the README shows it as it stands, and only Ctrl-C ends the
// program. What each key does in each kind of field is tested with the
// fields and the window.

#include "platform/screen/key_bindings.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

namespace platform {
namespace {

constexpr std::string_view kBegin = "<!-- begin key table -->\n";
constexpr std::string_view kEnd = "<!-- end key table -->";

TEST(KeyBindings, ReadmeShowsTheTableAsItIsBound) {
    std::ifstream in(XPK_README);
    ASSERT_TRUE(in) << XPK_README;
    std::stringstream text;
    text << in.rdbuf();
    const std::string readme = text.str();
    const std::size_t begin = readme.find(kBegin);
    const std::size_t end = readme.find(kEnd);
    ASSERT_NE(begin, std::string::npos) << "README.md has no " << kBegin;
    ASSERT_NE(end, std::string::npos) << "README.md has no " << kEnd;
    ASSERT_LT(begin, end);
    const std::size_t from = begin + kBegin.size();
    EXPECT_EQ(readme.substr(from, end - from), KeyTableMarkdown())
        << "README.md's key table differs from key_bindings.cpp; put this between its markers:\n"
        << KeyTableMarkdown();
}

TEST(KeyBindings, OnlyCtrlCEndsTheProgram) {
    EXPECT_TRUE(EndsProgram(Event::ofKey(Key::CtrlC)));
    for (int k = 0; k <= static_cast<int>(Key::Other); ++k) {
        const Key key = static_cast<Key>(k);
        if (key != Key::CtrlC) {
            EXPECT_FALSE(EndsProgram(Event::ofKey(key))) << k;
        }
    }
    EXPECT_FALSE(EndsProgram(Event::ofChar(3)));  // the glyph of byte 3, typed
    EXPECT_FALSE(EndsProgram(Event::ofChar('c')));
}

}  // namespace
}  // namespace platform
