// SPDX-License-Identifier: MIT
// The generation where the user's other files are at stake: links in shared
// directories, directories swapped while a module is made, inputs that never
// end, and a module the system would not let the program replace.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/conversion_engine.hpp"
#include "engine/tests/recording_channel.hpp"
#include "platform/core/program_exit.hpp"
#include "tests/support/child_process.hpp"
#include "tests/support/conversion/xpk_builder.hpp"
#include "tests/support/file_bytes.hpp"
#include "tests/support/plain_user.hpp"
#include "tests/support/temp_dir.hpp"

namespace engine {
namespace {

namespace fs = std::filesystem;
using test_support::NamesIn;
using test_support::ReadFile;
using test_support::TempDir;
using test_support::WriteFile;
using test_support::XpkBuilder;
using testing::RecordingChannel;
using Lines = std::vector<std::string>;

const std::string kBinary =
    XpkBuilder(2).routine("SETALARM", 0, 1).parameter(1).routine("TICKS", 1, 0).bytes();
const std::string kPrototypes = "    FUNC(TICKS),REAL\r\n";
const std::string kPrecious = "precious\n";

using test_support::kNobody;
using test_support::kNoGroup;

// A channel that records what it is shown and runs a step of the test each
// time the engine gives the user the chance to end the program.
class HookChannel final : public UserChannel {
  public:
    void addProgressLine(const char* text, std::size_t length) override {
        lines.emplace_back(text, length);
    }
    void showHaltWindow(const char* text, std::size_t length) override {
        messages.emplace_back(text, length);
    }
    void checkForInterrupt() override {
        ++calls;
        if (on_check)
            on_check(calls);
    }

    std::function<void(int)> on_check;
    int calls = 0;
    Lines lines;
    Lines messages;
};

class DriverSafetyTest : public ::testing::Test {
  protected:
    void SetUp() override {
        fs::create_directory("d");
        WriteFile("d/X.BIN", kBinary);
        WriteFile("d/X.CPY", kPrototypes);
    }

    void generate(UserChannel& user, const std::string& binary, const std::string& prototype,
                  const std::string& source) {
        ConversionEngine engine(user);
        engine.generateInterfaceSource({binary, prototype, source, 1});
    }

    // The module that a generation of the inputs writes, made once aside.
    std::string module(const std::string& source) {
        RecordingChannel user;
        fs::create_directory("aside");
        generate(user, "d/X.BIN", "d/X.CPY", "aside/" + source);
        EXPECT_TRUE(user.messages.empty());
        std::string made = ReadFile("aside/" + source);
        fs::remove_all("aside");
        return made;
    }

    // How many chances to end the program a whole generation gives; the last
    // comes right before the module is put in place.
    int chances(const std::string& source) {
        HookChannel counting;
        fs::create_directory("aside");
        generate(counting, "d/X.BIN", "d/X.CPY", "aside/" + source);
        fs::remove_all("aside");
        return counting.calls;
    }

    TempDir dir_{TempDir::Enter};
};

// Who plays which part in the table of links below, and a group that the
// user is not in.
enum class Owner { User, Other, Third };
constexpr gid_t kStrangers = 65533;

// A link in a sticky, world-writable directory is followed only when it
// belongs to the user or to the directory's owner, as the kernel's
// protected_symlinks rule has it, for root as well and whatever the
// machine's setting: in every place of the path (the first part, a directory
// on the way, the last part, and a part reached through another link). The
// file that a refused link names stays as it was, and so does the link. The
// table runs as root and, since root may act for any owner, as nobody too.
TEST_F(DriverSafetyTest, LinksInSharedDirectoriesFollowTheKernelsRule) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "only root can give a link to another owner";
    struct Case {
        const char* label;
        mode_t dir_mode;
        Owner dir_owner;
        Owner link_owner;
        bool followed;
    };
    const std::vector<Case> cases{
        {"a stranger's link in another's sticky shared directory", 01777, Owner::Other,
         Owner::Third, false},
        {"a stranger's link in the user's sticky shared directory", 01777, Owner::User,
         Owner::Other, false},
        {"the user's own link in their own directory", 01777, Owner::User, Owner::User, true},
        {"the user's own link in another's directory", 01777, Owner::Other, Owner::User, true},
        {"the directory owner's link", 01777, Owner::Other, Owner::Other, true},
        {"a shared directory that is not sticky", 0777, Owner::Other, Owner::Third, true},
        {"a sticky directory that is not shared", 01775, Owner::Other, Owner::Third, true},
    };
    // Where the link pub/L stands in the module's path. It leads to the
    // file v/X.QRN when it is the last part, else to the directory v.
    struct Place {
        const char* label;
        const char* cwd;     // where the generation runs
        const char* module;  // the module's name from there
        bool last;
    };
    const std::vector<Place> places{
        {"the last part", ".", "pub/L", true},
        {"a directory on the way", ".", "pub/L/X.QRN", false},
        {"the first part", "pub", "L/X.QRN", false},
        {"a part reached through another link", ".", "mine.QRN", false},
    };
    const fs::path top = fs::current_path();
    ASSERT_EQ(::chmod(".", 0755), 0);
    for (const uid_t user : {uid_t{0}, test_support::kNobody}) {
        const auto uid = [user](Owner owner) {
            return owner == Owner::User ? user : owner == Owner::Other ? uid_t{65533} : 65532;
        };
        for (const Place& place : places) {
            for (const Case& c : cases) {
                SCOPED_TRACE(std::string(c.label) + ", in " + place.label + ", as " +
                             (user == 0 ? "root" : "nobody"));
                fs::create_directory("v");
                ASSERT_EQ(::chown("v", user, kNoGroup), 0);
                WriteFile("v/X.QRN", kPrecious);
                ASSERT_EQ(::chown("v/X.QRN", user, kNoGroup), 0);
                fs::create_directory("pub");
                ASSERT_EQ(::chmod("pub", c.dir_mode), 0);
                ASSERT_EQ(::chown("pub", uid(c.dir_owner), kStrangers), 0);
                fs::create_symlink(top / (place.last ? "v/X.QRN" : "v"), "pub/L");
                ASSERT_EQ(::lchown("pub/L", uid(c.link_owner), kStrangers), 0);
                // The user's own link, in a directory of the user's, that
                // leads through pub/L.
                fs::create_symlink("pub/L/X.QRN", "mine.QRN");
                ASSERT_EQ(::lchown("mine.QRN", user, kNoGroup), 0);

                // 0: no message, 1: the refusal, 2: another message or
                // progress lines, 100: not run as the user.
                const std::string refusal =
                    std::string("Could Not Open ") + place.module + " For Writing";
                const test_support::ChildEnd end = test_support::RunInChild([&] {
                    if ((user != 0 && !test_support::BecomeNobody()) || ::chdir(place.cwd) != 0)
                        return 100;
                    RecordingChannel channel;
                    ConversionEngine engine(channel);
                    const std::string binary = (top / "d/X.BIN").string();
                    const std::string prototypes = (top / "d/X.CPY").string();
                    engine.generateInterfaceSource({binary, prototypes, place.module, 1});
                    if (channel.messages.empty())
                        return 0;
                    return channel.messages == Lines{refusal} && channel.lines.empty() ? 1 : 2;
                });
                EXPECT_EQ(end, test_support::ChildEnd::exitedWith(c.followed ? 0 : 1));
                if (c.followed)
                    EXPECT_EQ(ReadFile("v/X.QRN").rfind("\tMEMBER('?')\r\n", 0), 0u);
                else
                    EXPECT_EQ(ReadFile("v/X.QRN"), kPrecious);
                EXPECT_EQ(NamesIn("v"), Lines{"X.QRN"});
                EXPECT_EQ(NamesIn("pub"), Lines{"L"});
                EXPECT_TRUE(fs::is_symlink("pub/L"));
                fs::remove_all("pub");
                fs::remove_all("v");
                fs::remove("mine.QRN");
            }
        }
    }
}

// The output's directory swapped for a link to the inputs' directory once
// the output has been checked against them: the module goes where the
// check was made, and the inputs stay as they were.
TEST_F(DriverSafetyTest, ADirectorySwappedDuringTheGenerationNeverReachesAnInput) {
    fs::create_directory("e");
    const std::string made = module("X.CPY");
    HookChannel user;
    user.on_check = [](int call) {
        if (call == 1) {
            fs::rename("e", "e.old");
            fs::create_directory_symlink("d", "e");
        }
    };
    generate(user, "d/X.BIN", "d/X.CPY", "e/X.CPY");
    EXPECT_TRUE(user.messages.empty()) << user.messages.front();
    EXPECT_EQ(ReadFile("d/X.CPY"), kPrototypes);
    EXPECT_EQ(ReadFile("d/X.BIN"), kBinary);
    EXPECT_EQ(NamesIn("d"), (Lines{"X.BIN", "X.CPY"}));
    EXPECT_EQ(NamesIn("e.old"), Lines{"X.CPY"});
    EXPECT_TRUE(ReadFile("e.old/X.CPY") == made);
}

// The same swap right before the rename: the module is put in place in the
// directory that was held, or, where that fails, nothing is left behind in
// it.
TEST_F(DriverSafetyTest, ADirectorySwappedRightBeforeTheRenameLeavesNothingBehind) {
    const std::string made = module("X.CPY");
    const int last = chances("X.CPY");
    for (const bool rename_fails : {false, true}) {
        SCOPED_TRACE(rename_fails ? "the rename fails" : "the rename succeeds");
        fs::remove_all("e");
        fs::remove_all("e.old");
        fs::create_directory("e");
        HookChannel user;
        user.on_check = [&](int call) {
            if (call != last)
                return;
            fs::rename("e", "e.old");
            fs::create_directory_symlink("d", "e");
            if (rename_fails)
                fs::create_directories("e.old/X.CPY/in");
        };
        generate(user, "d/X.BIN", "d/X.CPY", "e/X.CPY");
        EXPECT_EQ(user.calls, last);
        EXPECT_EQ(ReadFile("d/X.CPY"), kPrototypes);
        EXPECT_EQ(NamesIn("d"), (Lines{"X.BIN", "X.CPY"}));
        EXPECT_EQ(NamesIn("e.old"), Lines{"X.CPY"});
        if (rename_fails) {
            EXPECT_EQ(user.messages, Lines{"Could Not Write e/X.CPY"});
            EXPECT_TRUE(fs::is_directory("e.old/X.CPY"));
        } else {
            EXPECT_TRUE(user.messages.empty()) << user.messages.front();
            EXPECT_TRUE(ReadFile("e.old/X.CPY") == made);
        }
    }
}

// An input moved to the module's name while the module is made is not
// replaced: the file that the rename would replace is checked once more.
TEST_F(DriverSafetyTest, AnInputMovedIntoThePlaceOfTheModuleIsNotReplaced) {
    fs::create_directory("e");
    const int last = chances("X.QRN");
    HookChannel user;
    user.on_check = [&](int call) {
        if (call == last)
            fs::rename("d/X.CPY", "e/X.QRN");
    };
    generate(user, "d/X.BIN", "d/X.CPY", "e/X.QRN");
    EXPECT_EQ(user.messages, Lines{"e/X.QRN Is One Of The Input Files"});
    EXPECT_EQ(ReadFile("e/X.QRN"), kPrototypes);
    EXPECT_EQ(NamesIn("e"), Lines{"X.QRN"});
}

// Runs fn in a child as the user nobody; the child exits with what fn
// returns, or with 100 when it cannot become nobody.
test_support::ChildEnd AsNobody(const std::function<int()>& fn) {
    return test_support::RunInChild([&fn] {
        if (!test_support::BecomeNobody())
            return 100;
        return fn();
    });
}

// In a sticky directory a module of another user cannot be replaced by a
// user who owns neither it nor the directory: that is said where the module
// is opened, before anything is read, and the module stays.
TEST_F(DriverSafetyTest, AModuleThatMayNotBeReplacedFailsWhereItIsOpened) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to act as another user";
    ASSERT_EQ(::chmod(".", 0755), 0);
    fs::create_directory("pub");
    ASSERT_EQ(::chmod("pub", 01777), 0);
    WriteFile("pub/M.QRN", kPrecious);
    ASSERT_EQ(::chmod("pub/M.QRN", 0666), 0);
    const test_support::ChildEnd end = AsNobody([] {
        RecordingChannel user;
        ConversionEngine engine(user);
        engine.generateInterfaceSource({"d/X.BIN", "d/X.CPY", "pub/M.QRN", 1});
        if (user.messages != Lines{"Could Not Open pub/M.QRN For Writing"})
            return 1;
        return user.lines.empty() ? 0 : 2;
    });
    EXPECT_EQ(end, test_support::ChildEnd::exitedWith(0))
        << "1: another message, 2: the binary was read first";
    EXPECT_EQ(ReadFile("pub/M.QRN"), kPrecious);
    EXPECT_EQ(NamesIn("pub"), Lines{"M.QRN"});
}

// The bytes this process has read so far, as the kernel counts them.
std::optional<std::uint64_t> BytesRead() {
    const std::string io = ReadFile("/proc/self/io");
    const std::size_t at = io.find("rchar: ");
    if (at == std::string::npos)
        return std::nullopt;
    return std::stoull(io.substr(at + 7));
}

// A sparse tail of zero bytes behind what the file holds.
void AddZeroTail(const std::string& path, std::uintmax_t tail) {
    fs::resize_file(path, fs::file_size(path) + tail);
}

constexpr std::uint64_t kMiB = 1 << 20;

// The prototype file ends at its first zero byte and the binary where its
// table does: neither is read further.
TEST_F(DriverSafetyTest, InputsAreReadOnlyAsFarAsTheyCount) {
    if (!BytesRead())
        GTEST_SKIP() << "the kernel does not count the bytes read (/proc/self/io)";
    WriteFile("d/T.CPY", kPrototypes + std::string(1, '\0') + "FUNC(SETALARM),LONG");
    AddZeroTail("d/T.CPY", 256 * kMiB);
    AddZeroTail("d/X.BIN", 256 * kMiB);
    RecordingChannel user;
    const std::uint64_t before = *BytesRead();
    generate(user, "d/X.BIN", "d/T.CPY", "X.QRN");
    const std::uint64_t read = *BytesRead() - before;
    EXPECT_TRUE(user.messages.empty()) << user.messages.front();
    EXPECT_LT(read, 4 * kMiB);
    EXPECT_EQ(ReadFile("X.QRN").rfind("\tMEMBER('?')\r\n", 0), 0u);
}

// Ctrl-C while a long prototype file is read ends the generation at the next
// piece, not once the file has been read whole; the old module stays and
// nothing is left beside it.
TEST_F(DriverSafetyTest, CtrlCDuringALongReadEndsTheGenerationSoon) {
    if (!BytesRead())
        GTEST_SKIP() << "the kernel does not count the bytes read (/proc/self/io)";
    WriteFile("d/LONG.CPY", std::string(64 * kMiB, ' ') + kPrototypes);
    WriteFile("M.QRN", kPrecious);
    const std::uint64_t before = *BytesRead();
    std::uint64_t read_at_end = 0;
    HookChannel user;
    // The user types Ctrl-C once the first MiB has been read.
    user.on_check = [&](int) {
        const std::uint64_t read = *BytesRead() - before;
        if (read > kMiB) {
            read_at_end = read;
            throw platform::ProgramExit{130};
        }
    };
    EXPECT_THROW(generate(user, "d/X.BIN", "d/LONG.CPY", "M.QRN"), platform::ProgramExit);
    EXPECT_GT(read_at_end, kMiB);
    EXPECT_LT(read_at_end, 8 * kMiB);
    EXPECT_EQ(ReadFile("M.QRN"), kPrecious);
    EXPECT_EQ(NamesIn("."), (Lines{"M.QRN", "d"}));
}

// The tests above once more as a plain user, when the suite runs as root:
// root may write what no owner allows.
TEST(DriverSafetyAsPlainUserTest, HoldsForNobody) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "the suite runs as a plain user: the tests ran as one already";
    const test_support::PlainUserRun run = test_support::RerunAsNobody("DriverSafetyTest.*");
    if (run.end == test_support::ChildEnd::exitedWith(test_support::kProgramNotRun))
        GTEST_SKIP() << run.output;
    EXPECT_EQ(run.end, test_support::ChildEnd::exitedWith(0)) << "126: could not become nobody\n"
                                                              << run.output;
    EXPECT_GE(test_support::PassedTests(run.output), 4) << run.output;
}

}  // namespace
}  // namespace engine
