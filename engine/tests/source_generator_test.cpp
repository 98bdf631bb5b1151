#include "engine/source_generator.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "engine/tests/test_support.hpp"

namespace engine {
namespace {

using testing::ReadFile;
using testing::RecordingChannel;
using testing::TempDir;

// Collects the generator's text as written, line feeds untranslated.
class StringOutput final : public TextOutput {
  public:
    void Write(const char* text, std::size_t length) override {
        text_.append(text, length);
        ++writes_;
    }
    std::string text_;
    int writes_ = 0;
};

InterfaceRoutine Routine(const char* name, std::vector<TypeCode> types, TypeCode return_type,
                         int count = -100) {
    InterfaceRoutine r{};
    std::memcpy(r.name, name, std::min(std::strlen(name), sizeof r.name - 1));
    r.parameter_count = static_cast<std::int8_t>(count == -100 ? int(types.size()) : count);
    for (std::size_t i = 0; i < types.size(); ++i)
        r.parameter_types[i] = types[i];
    r.return_type = return_type;
    return r;
}

class GeneratorTest : public ::testing::Test {
  protected:
    void Names(const char* binary, const char* source, std::uint8_t swap = 1) {
        ConversionEngine::State::StoreName(state.BinaryFileName, binary);
        ConversionEngine::State::StoreName(state.SourceFileName, source);
        state.AllowSwap = swap;
    }
    void Add(const InterfaceRoutine& r) { ASSERT_TRUE(state.InterfaceList.Append(r)); }
    std::string Generate() {
        StringOutput out;
        EXPECT_EQ(WriteInterfaceSource(state, out), 1);
        return out.text_;
    }
    static std::vector<std::string> Lines(const std::string& text) {
        std::vector<std::string> lines;
        std::size_t start = 0;
        for (std::size_t nl; (nl = text.find('\n', start)) != std::string::npos; start = nl + 1) {
            lines.push_back(text.substr(start, nl - start));
        }
        EXPECT_EQ(start, text.size()) << "text does not end with a line end";
        return lines;
    }

    RecordingChannel user;
    ConversionEngine engine{user};
    ConversionEngine::State& state = engine.state();
};

TEST_F(GeneratorTest, WorkedExampleMatchesTheGoldenFile) {
    Names("c:\\libs\\clock.bin", "C:\\APP\\CLOCKLNK.QRN");
    Add(Routine("SETALARM", {2, 1}, 0));
    Add(Routine("DAYNUM", {1}, 3));
    Add(Routine("TICKS", {}, 4));

    const std::string golden = ReadFile(XPK_ENGINE_GOLDEN_DIR "/clock_example.qrn");
    ASSERT_EQ(golden.size(), 865u);

    // Through the real output file, which stores line feeds as CR LF.
    TempDir dir;
    {
        OutputFile file;
        ASSERT_TRUE(file.Create(dir / "clocklnk.qrn"));
        WriteInterfaceSource(state, file);
        ASSERT_TRUE(file.Commit());
    }
    const std::string written = ReadFile(dir / "clocklnk.qrn");
    EXPECT_EQ(written.size(), 865u);
    EXPECT_TRUE(written == golden) << written;
    EXPECT_EQ(dir.Names(), std::vector<std::string>{"clocklnk.qrn"});
    EXPECT_EQ(state.InterfaceList.size(), 3u);  // kept
}

TEST_F(GeneratorTest, EmptyListGivesTwentyOneLines) {
    Names("CLOCK", "OUT", 0);
    const std::vector<std::string> lines = Lines(Generate());
    ASSERT_EQ(lines.size(), 21u);
    EXPECT_EQ(lines[4], "\t.");
    EXPECT_EQ(lines[17], "BINID\tSHORT");
    EXPECT_EQ(lines[18], "INIT_CLOCK\tPROCEDURE");
    EXPECT_EQ(lines[20], "\tBINID = BININIT(0,'CLOCK')");
}

TEST_F(GeneratorTest, BaseNames) {
    const std::vector<std::pair<std::string, std::string>> cases{
        {"CLOCK", "CLOCK"},
        {"c:clock.bin", "clock"},
        {"c:\\old.lib\\clock.bin", "clock"},
        {"C:\\APP\\SOURCEMODULE.QRN", "SOURCEMO"},
        {"lib/sub\\clock.tar.bin", "clock.ta"},
        {"..\\clock", "clock"},
        {"clock..", "clock."},
        {"clock.", "clock"},
        {".bin", ""},
        {"ab:x.y", "x"},
        {"abc:x.y", "abc:x"},
        {"a:b:c.d", "b:c"},
        {"c:\\x.\\y.z", "y"},
        {"c:/x../y", "y"},
        {"name.ext.", "name.ext"},
        {"D:12345678901.X", "12345678"},
        {"", ""},
    };
    for (const auto& [name, base] : cases)
        EXPECT_EQ(BaseName(name), base) << name;
}

TEST_F(GeneratorTest, NamesCaseAndSwapFlag) {
    Names("lib\\verylongname.bin", "c:\\app\\mod'ule.qrn", 255);
    Add(Routine("lower", {}, 0));
    const std::vector<std::string> lines = Lines(Generate());
    EXPECT_EQ(lines[2], "\tMODULE('MOD''ULE')");
    EXPECT_EQ(lines[3], "\t\tINIT_VERYLONG");
    EXPECT_EQ(lines[4], "\t\tlower(),C");
    EXPECT_EQ(lines[19], "INIT_verylong\tPROCEDURE");
    EXPECT_EQ(lines[21], "\tBINID = BININIT(-1,'lib\\verylongname.bin')");
    EXPECT_EQ(lines[23], "lower\t\tPROCEDURE");

    Names("it's.bin", "out.qrn", 1);
    EXPECT_EQ(Lines(Generate())[21], "\tBINID = BININIT(1,'it''s.bin')");
}

TEST_F(GeneratorTest, PrototypeLinesAndWrappers) {
    Names("X.BIN", "X.QRN");
    Add(Routine("GAPS", {2, 0, 3, 5, 6, 255}, 1));
    Add(Routine("NEG", {}, 3, -5));
    Add(Routine("NONE", {}, 2));
    std::vector<TypeCode> many(30, 4);
    Add(Routine("MANY", many, 0));
    const std::vector<std::string> lines = Lines(Generate());
    EXPECT_EQ(lines[4], "\t\tGAPS(SHORT,,LONG,SREAL,,),STRING,C");
    EXPECT_EQ(lines[5], "\t\tNEG(),LONG,C");
    EXPECT_EQ(lines[6], "\t\tNONE(),SHORT,C");
    EXPECT_EQ(lines[26], "GAPS\t\tFUNCTION(A,B,C,D,E,F)");
    EXPECT_EQ(lines[30], "\tRETURN(BINSTRING(ROUTINEID))");
    EXPECT_EQ(lines[32], "NEG\t\tFUNCTION");
    EXPECT_EQ(lines[35], "\tROUTINEID = BINID+2");
    EXPECT_EQ(lines[36], "\tRETURN(BINLONG(ROUTINEID))");
    EXPECT_EQ(lines[42], "\tRETURN(BINSHORT(ROUTINEID))");
    EXPECT_EQ(lines[44],
              "MANY\t\tPROCEDURE(A,B,C,D,E,F,G,H,I,J,K,L,M,N,O,P,Q,R,S,T,U,V,W,X,Y,Z,AA,AB,AC,AD)");
    EXPECT_EQ(lines[47], "\tROUTINEID = BINID+4");
    EXPECT_EQ(lines[48], "\tBINPROC(ROUTINEID)");
    EXPECT_EQ(lines[49], "\tRETURN");
    EXPECT_EQ(lines.size(), 50u);
}

TEST_F(GeneratorTest, ParameterNamesBeyondZ) {
    EXPECT_EQ(ParameterName(0), "A");
    EXPECT_EQ(ParameterName(25), "Z");
    EXPECT_EQ(ParameterName(26), "AA");
    EXPECT_EQ(ParameterName(51), "AZ");
    EXPECT_EQ(ParameterName(52), "BA");
    EXPECT_EQ(ParameterName(63), "BL");
}

TEST_F(GeneratorTest, LongestPrototypeLineIsWrittenWhole) {
    Names("X.BIN", "X.QRN");
    Add(Routine("TWELVECHARSX", std::vector<TypeCode>(64, 1), 1));
    const std::vector<std::string> lines = Lines(Generate());
    std::string expected = "\t\tTWELVECHARSX(*STRING";
    for (int i = 1; i < 64; ++i)
        expected += ",*STRING";
    expected += "),STRING,C";
    EXPECT_EQ(lines[4], expected);
    EXPECT_EQ(lines[4].size() + 1, 537u);
}

TEST_F(GeneratorTest, TwoHundredFiftyFiveWrappers) {
    Names("X.BIN", "X.QRN");
    for (int i = 0; i < 255; ++i)
        Add(Routine(("R" + std::to_string(i)).c_str(), {}, 0));
    const std::vector<std::string> lines = Lines(Generate());
    EXPECT_EQ(lines.size(), 21u + 255 + 255 * 7);
    EXPECT_EQ(lines[lines.size() - 3], "\tROUTINEID = BINID+255");
}

}  // namespace
}  // namespace engine
