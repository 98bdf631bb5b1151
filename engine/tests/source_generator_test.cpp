// SPDX-License-Identifier: MIT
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
using testing::TempDir;

// Collects the generator's text as written, line feeds untranslated.
class StringOutput final : public TextOutput {
  public:
    void write(const char* data, std::size_t length) override {
        text.append(data, length);
        ++writes;
    }
    std::string text;
    int writes = 0;
};

InterfaceRoutine Routine(const char* name, std::vector<TypeCode> types, TypeCode return_type,
                         int count = -100) {
    InterfaceRoutine r;
    r.name = name;
    r.parameters.count = static_cast<std::int8_t>(count == -100 ? int(types.size()) : count);
    for (std::size_t i = 0; i < types.size(); ++i)
        r.parameters.types[i] = types[i];
    r.return_type = return_type;
    return r;
}

constexpr auto kNone = TypeCode::None;
constexpr auto kString = TypeCode::String;
constexpr auto kShort = TypeCode::Short;
constexpr auto kLong = TypeCode::Long;
constexpr auto kReal = TypeCode::Real;
constexpr auto kReal2 = TypeCode::Real2;

// The module's fixed text after the global map reference, up to BINID.
const std::string kLocalMapAndBinid =
    "\t.\n"
    "\n"
    "\t!*** Begin Local Map\n"
    "\tMAP\n"
    "\t\tMODULE('XPKLINK')\n"
    "\t\t\tBINSTRING(SHORT),STRING,C,NAME('BINSTRING')\n"
    "\t\t\tBINSHORT(SHORT),SHORT,C,NAME('BINSHORT')\n"
    "\t\t\tBINLONG(SHORT),LONG,C,NAME('BINLONG')\n"
    "\t\t\tBINSREAL(SHORT),SREAL,C,NAME('BINFLOAT')\n"
    "\t\t\tBINPROC(SHORT),C,NAME('BINPROC')\n"
    "\t\t\tBININIT(SHORT,STRING),SHORT,NAME('BININIT')\n"
    "\t..\n"
    "\n"
    "BINID\tSHORT\n";

// The head of the module up to its first prototype line.
std::string Head(const std::string& module, const std::string& init) {
    return "\tMEMBER('?')\n\t!*** BEGIN GLOBAL MAP REFERENCE\n\tMODULE('" + module +
           "')\n\t\tINIT_" + init + "\n";
}

// The initialisation procedure.
std::string Init(const std::string& base, int swap, const std::string& file) {
    return "INIT_" + base + "\tPROCEDURE\n\tCODE\n\tBINID = BININIT(" + std::to_string(swap) +
           ",'" + file + "')\n";
}

// One wrapper with its empty line before it: the head as given, the k-th
// number, the call of `glue` (BINPROC for a procedure).
std::string Wrapper(const std::string& head, int k, const std::string& glue) {
    const std::string call = glue == "BINPROC" ? "\tBINPROC(ROUTINEID)\n\tRETURN\n"
                                               : "\tRETURN(" + glue + "(ROUTINEID))\n";
    return "\n" + head + "\nROUTINEID\tSHORT\n\tCODE\n\tROUTINEID = BINID+" + std::to_string(k) +
           "\n" + call;
}

class GeneratorTest : public ::testing::Test {
  protected:
    void names(const char* binary, const char* source, std::uint8_t swap = 1) {
        request_.BinaryFileName = binary;
        request_.SourceFileName = source;
        request_.AllowSwap = swap;
    }
    void add(const InterfaceRoutine& r) { interfaces_.push_back(r); }
    std::string generate() {
        StringOutput out;
        WriteInterfaceSource(interfaces_, request_, out);
        return out.text;
    }

    StoredRequest request_;
    InterfaceList interfaces_;
};

TEST_F(GeneratorTest, WorkedExampleMatchesTheGoldenFile) {
    names("c:\\libs\\clock.bin", "C:\\APP\\CLOCKLNK.QRN");
    add(Routine("SETALARM", {kShort, kString}, kNone));
    add(Routine("DAYNUM", {kString}, kLong));
    add(Routine("TICKS", {}, kReal));

    const std::string golden = ReadFile(XPK_ENGINE_GOLDEN_DIR "/clock_example.qrn");
    ASSERT_EQ(golden.size(), 865u);

    // Through the real output file, which stores line feeds as CR LF.
    TempDir dir;
    {
        OutputFile file;
        ASSERT_TRUE(file.create(dir / "clocklnk.qrn"));
        WriteInterfaceSource(interfaces_, request_, file);
        ASSERT_TRUE(file.commit());
    }
    const std::string written = ReadFile(dir / "clocklnk.qrn");
    EXPECT_EQ(written.size(), 865u);
    EXPECT_TRUE(written == golden) << written;
    EXPECT_EQ(dir.names(), std::vector<std::string>{"clocklnk.qrn"});
}

TEST_F(GeneratorTest, EmptyListGivesTwentyOneLines) {
    names("CLOCK", "OUT", 0);
    const std::string module = generate();
    EXPECT_EQ(module, Head("OUT", "CLOCK") + kLocalMapAndBinid + Init("CLOCK", 0, "CLOCK"));
    EXPECT_EQ(std::count(module.begin(), module.end(), '\n'), 21);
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
    names("lib\\verylongname.bin", "c:\\app\\mod'ule.qrn", 255);
    add(Routine("lower", {}, kNone));
    EXPECT_EQ(generate(), Head("MOD''ULE", "VERYLONG") + "\t\tlower(),C\n" + kLocalMapAndBinid +
                              Init("verylong", -1, "lib\\verylongname.bin") +
                              Wrapper("lower\t\tPROCEDURE", 1, "BINPROC"));

    names("it's.bin", "out.qrn", 1);
    const std::string module = generate();
    EXPECT_NE(module.find("\n" + Init("it's", 1, "it''s.bin") + "\n"), std::string::npos) << module;
}

TEST_F(GeneratorTest, PrototypeLinesAndWrappers) {
    names("X.BIN", "X.QRN");
    add(Routine("GAPS", {kShort, kNone, kLong, kReal2, TypeCode{6}, TypeCode{255}}, kString));
    add(Routine("NEG", {}, kLong, -5));
    add(Routine("NONE", {}, kShort));
    add(Routine("MANY", std::vector<TypeCode>(30, kReal), kNone));
    add(Routine("REAL", {kString}, kReal));
    const std::string many_types =
        "SREAL,SREAL,SREAL,SREAL,SREAL,SREAL,SREAL,SREAL,SREAL,SREAL,SREAL,SREAL,SREAL,SREAL,SREAL,"
        "SREAL,SREAL,SREAL,SREAL,SREAL,SREAL,SREAL,SREAL,SREAL,SREAL,SREAL,SREAL,SREAL,SREAL,SREAL";
    const std::string expected =
        Head("X", "X") +
        "\t\tGAPS(SHORT,,LONG,SREAL,,),STRING,C\n"
        "\t\tNEG(),LONG,C\n"
        "\t\tNONE(),SHORT,C\n"
        "\t\tMANY(" +
        many_types +
        "),C\n"
        "\t\tREAL(*STRING),SREAL,C\n" +
        kLocalMapAndBinid + Init("X", 1, "X.BIN") +
        Wrapper("GAPS\t\tFUNCTION(A,B,C,D,E,F)", 1, "BINSTRING") +
        Wrapper("NEG\t\tFUNCTION", 2, "BINLONG") + Wrapper("NONE\t\tFUNCTION", 3, "BINSHORT") +
        Wrapper(
            "MANY\t\tPROCEDURE(A,B,C,D,E,F,G,H,I,J,K,L,M,N,O,P,Q,R,S,T,U,V,W,X,Y,Z,AA,AB,AC,AD)", 4,
            "BINPROC") +
        Wrapper("REAL\t\tFUNCTION(A)", 5, "BINSREAL");
    EXPECT_EQ(generate(), expected);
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
    names("X.BIN", "X.QRN");
    add(Routine("TWELVECHARSX", std::vector<TypeCode>(64, kString), kString));
    std::string line = "\t\tTWELVECHARSX(*STRING";
    for (int i = 1; i < 64; ++i)
        line += ",*STRING";
    line += "),STRING,C\n";
    EXPECT_EQ(line.size(), 537u);
    const std::string module = generate();
    EXPECT_EQ(module.substr(0, Head("X", "X").size() + line.size() + kLocalMapAndBinid.size()),
              Head("X", "X") + line + kLocalMapAndBinid);
}

TEST_F(GeneratorTest, TwoHundredFiftyFiveWrappers) {
    names("X.BIN", "X.QRN");
    for (int i = 0; i < 255; ++i)
        add(Routine(("R" + std::to_string(i)).c_str(), {}, kNone));
    const std::string module = generate();
    EXPECT_EQ(std::count(module.begin(), module.end(), '\n'), 21 + 255 + 255 * 7);
    const std::string last = Wrapper("R254\t\tPROCEDURE", 255, "BINPROC");
    ASSERT_GE(module.size(), last.size());
    EXPECT_EQ(module.substr(module.size() - last.size()), last);
}

}  // namespace
}  // namespace engine
