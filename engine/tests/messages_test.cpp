// The engine's texts as the user reads them: every message with its names in
// their places, the progress lines, and the bound of 511 characters.

#include "engine/messages.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/failure.hpp"

namespace engine {
namespace {

TEST(Messages, EveryMessageWithItsNames) {
    struct Case {
        Failure failure;
        const char* text;
    };
    const std::vector<Case> cases{
        {{Message::kCouldNotOpenForReading, "A.BIN"}, "Could Not Open A.BIN For Reading"},
        {{Message::kCouldNotOpenForReading, ""}, "Could Not Open  For Reading"},
        {{Message::kCouldNotOpenForWriting, "M.QRN"}, "Could Not Open M.QRN For Writing"},
        {{Message::kIsOneOfTheInputFiles, "A.BIN"}, "A.BIN Is One Of The Input Files"},
        {{Message::kCouldNotWrite, "M.QRN"}, "Could Not Write M.QRN"},
        {{Message::kCouldNotReadBinary, "A.BIN"}, "Could Not Read A.BIN"},
        {{Message::kInvalidSignature, "A.BIN"}, "Invalid XPK Signature: A.BIN is not a XPK"},
        {{Message::kCouldNotReadRoutineDescriptor, "A.BIN"},
         "Could Not Read Routine Descriptor in A.BIN"},
        {{Message::kTooManyParameters, "GETDATE"},
         "Too Many Parameter In Procedure Definition GETDATE"},
        {{Message::kCouldNotReadParameterDescriptor, "A.BIN"},
         "Could Not Read Parameter Descriptor in A.BIN"},
        {{Message::kInvalidRoutineName, "A.BIN"}, "Invalid Routine Name In A.BIN"},
        {{Message::kCouldNotReadPrototype, "P.CPY"}, "Could not read P.CPY"},
        {{Message::kDoesNotDeclareFunction, "P.CPY", "Ticks"},
         "P.CPY Does Not Declare Function Ticks"},
        {{Message::kInvalidSyntax, "Ticks", "P.CPY"}, "Function Ticks Has Invalid Syntax In P.CPY"},
        {{Message::kInvalidReturnType, "Ticks", "P.CPY"},
         "Function Ticks Has Invalid Return Type In P.CPY"},
        {{Message::kInsufficientMemory}, "Insufficient Memory"},
        // A name is put in as it is, "%s" in it included.
        {{Message::kCouldNotWrite, "100%s.QRN"}, "Could Not Write 100%s.QRN"},
    };
    for (const Case& c : cases) {
        const MessageText text = c.failure.Text();
        EXPECT_EQ(text.view(), c.text);
        EXPECT_EQ(text.data()[text.size()], '\0');
    }
}

TEST(Messages, ProgressLines) {
    EXPECT_EQ(RoutineCountLine(255).view(), "Number Of Routines     : 255");
    EXPECT_EQ(ProcedureNameLine("GETDATE").view(), "Procedure Name         : GETDATE");
    EXPECT_EQ(ParameterCountLine(-128).view(), "Number Parameters      : -128");
    const std::vector<std::pair<int, const char*>> types{
        {0, "STRING"}, {1, "SHORT"}, {2, "LONG"}, {3, "SREAL"}, {4, "SREAL"}, {255, "SREAL"}};
    for (const auto& [byte, word] : types) {
        EXPECT_EQ(ParameterTypeLine(static_cast<std::uint8_t>(byte)).view(),
                  std::string("Parameter Type         : ") + word);
    }
}

// What does not fit the 512-byte buffer is cut, and the text still ends with
// a NUL.
TEST(Messages, CutToTheBuffer) {
    const std::string file(400, 'p');
    const std::string name(400, 'n');
    const MessageText text = FormatMessage(Message::kDoesNotDeclareFunction, file, name);
    ASSERT_EQ(text.size(), 511u);
    EXPECT_EQ(text.view(), (file + " Does Not Declare Function " + name).substr(0, 511));
    EXPECT_EQ(text.data()[511], '\0');
    EXPECT_EQ(ProcedureNameLine(name + name).size(), 511u);
}

}  // namespace
}  // namespace engine
