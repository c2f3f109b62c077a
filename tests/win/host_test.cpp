// The Windows host's own calls under Wine, through the suite's host probe:
// the command tail, the environment in the OEM code page, replacing the
// running image, and breaks.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "harness/wine.h"
#include "support/scratch.h"
#include "support/tmux.h"

namespace {

const std::string kHostProbe = ROTLINE_WIN64_TOOLS "/host_probe.exe";

class WindowsHost : public ::testing::Test {
  protected:
    void SetUp() override {
        CopyFile(kHostProbe, program());
        chmod(program().c_str(), 0755);
    }
    std::string program() const {
        return dir_.file("host_probe.exe");
    }
    WinRun Options(const std::vector<std::string>& args,
                   const std::map<std::string, std::string>& env = {}) const {
        WinRun run;
        run.args = args;
        run.env = env;
        run.cwd = dir_.path();
        return run;
    }
    WinEnd Run(const std::vector<std::string>& args,
               const std::map<std::string, std::string>& env = {}) const {
        return RunWindowsProgram(program(), Options(args, env));
    }
    // The files beside the program that a replacement left.
    std::vector<std::string> LeftBeside() const {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(dir_.path()))
            if (entry.path().filename() != "host_probe.exe")
                names.push_back(entry.path().filename());
        return names;
    }
    ScratchDir dir_;
};

TEST_F(WindowsHost, CommandTailIsTheCommandLineBehindTheProgramsName) {
    EXPECT_EQ(Run({"tail", "12", "x"}).out, "tail 12 x\n");
    // Quotes are the program's to read, as on DOS; Wine quotes an argument with a blank.
    EXPECT_EQ(Run({"tail", "a b"}).out, "tail \"a b\"\n");
    // No more than DOS keeps, and a longer one known as such.
    EXPECT_EQ(Run({"tail", std::string(200, '7')}).out,
              "tail " + std::string(121, '7') + "\nlonger\n");
}

TEST_F(WindowsHost, EnvironmentStringsComeInTheOemCodePageOrNotAtAll) {
    struct Case {
        const char* what;
        std::string value;
        int exitCode;
        std::string out;
    };
    const Case kCases[] = {
        {"plain", "C:\\DATA x", 0, "RL=C:\\DATA x\n"},
        {"a character of code page 437", "a\xC3\xA4", 0, "RL=a\x84\n"},
        {"a character without an OEM byte", "a\xE2\x82\xAC", 1, ""},
        {"a fullwidth backslash, never its look-alike",
         "a\xEF\xBC\xBC"
         "b",
         1, ""},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        WinEnd end = Run({"env", "RL"}, {{"RL", c.value}});
        EXPECT_EQ(end.exitCode, c.exitCode);
        EXPECT_EQ(end.out, c.out);
    }
}

TEST_F(WindowsHost, FindsAVariableAsWindowsDoesWithoutRegardToTheNamesCase) {
    EXPECT_EQ(Run({"find", "RL"}, {{"RL", "C:\\DATA"}}).out, "C:\\DATA\n");
    EXPECT_EQ(Run({"find", "RL"}, {{"rl", "C:\\data"}}).out, "C:\\data\n");
    EXPECT_EQ(Run({"find", "RL"}, {{"RL", "a\xC3\xA4"}}).out, "a\x84\n");
    EXPECT_EQ(Run({"find", "RL"}, {{"RL", "a\xEF\xBC\xBC"}}).exitCode, 1);
    EXPECT_EQ(Run({"find", "RL"}, {{"RLX", "x"}}).exitCode, 1);
}

// The running image is moved aside and the patched copy moved into its place;
// Wine refuses to delete the running image, so it stays, hidden, until the
// next replacement removes it: never more than one is left. (What a run
// removes differs from its own image only where it stores: one place.)
TEST_F(WindowsHost, ReplacesTheRunningImageLeavingAtMostOneMovedAside) {
    std::string before = ReadWholeFile(program());
    ASSERT_GT(before.size(), 0x300u);
    for (int run = 0; run < 3; run++) {
        SCOPED_TRACE(run);
        const size_t offset = 0x200;
        const int value = 0xA5 + run;
        EXPECT_EQ(Run({"patch", std::to_string(offset), std::to_string(value)}).exitCode, 0);
        std::string after = ReadWholeFile(program());
        before[offset] = static_cast<char>(value);
        EXPECT_EQ(after, before);
        std::vector<std::string> left = LeftBeside();
        ASSERT_LE(left.size(), 1u);
        if (!left.empty()) {
            EXPECT_EQ(left[0].rfind(".~host_probe.exe.", 0), 0u) << left[0];
        }
    }
    // The replaced program still runs.
    EXPECT_EQ(Run({"tail"}).exitCode, 0);
}

// Run as a user whom the folder's mode binds (root is not bound by it), the
// copy cannot be made beside the image: nothing is replaced and nothing left.
TEST_F(WindowsHost, AnImageInAFolderTheUserMayNotWriteIsNotReplaced) {
    const uid_t kNobody = 65534;
    const bool root = geteuid() == 0;
    if (root) {
        ASSERT_EQ(chown(program().c_str(), kNobody, kNobody), 0);
    }
    ASSERT_EQ(chmod(dir_.path().c_str(), root ? 0755 : 0555), 0);
    const std::string before = ReadWholeFile(program());
    WinRun run = Options({"patch", "0x200", "0xA5"});
    run.asNobody = true;
    WinEnd end = RunWindowsProgram(program(), run);
    chmod(dir_.path().c_str(), 0700);
    EXPECT_EQ(end.exitCode, 5);
    EXPECT_EQ(end.out, "folder read-only\n");
    EXPECT_EQ(ReadWholeFile(program()), before);
    EXPECT_TRUE(LeftBeside().empty());
}

TEST_F(WindowsHost, ABreakEndsTheRunAtOnceWithExitCode255AndNoMessage) {
    WindowsHelper waiting(program(), Options({"wait"}));
    ASSERT_EQ(waiting.firstLine(), "waiting");
    waiting.Interrupt();
    EXPECT_EQ(waiting.Stop(), 255);
}

// While the image is replaced a break waits: the program ends with 255 only
// once the replacement is through, never half-way.
TEST_F(WindowsHost, ABreakWhileTheImageIsReplacedWaitsForTheEndOfIt) {
    WindowsHelper holding(program(), Options({"hold", "1500"}));
    ASSERT_EQ(holding.firstLine(), "held");
    holding.Interrupt();
    EXPECT_EQ(holding.Stop(), 255);
    EXPECT_TRUE(FileExists(dir_.file("released")));
}

TEST_F(WindowsHost, AReadOnlyImageIsNotReplaced) {
    chmod(program().c_str(), 0555);
    const std::string before = ReadWholeFile(program());
    WinEnd end = Run({"patch", "0x200", "0xA5"});
    EXPECT_EQ(end.exitCode, 5);
    EXPECT_EQ(end.out, "read-only\n");
    EXPECT_EQ(ReadWholeFile(program()), before);
    EXPECT_TRUE(LeftBeside().empty());
}

// Text for a console is UTF-8 whatever the console's code page, and comes in
// whole characters also where each write holds a piece of one. (Wine's
// console keeps one UTF-16 unit a cell: no character beyond them here.)
TEST_F(WindowsHost, TextForAConsoleComesInWholeCharactersWrittenAByteAtATime) {
    ASSERT_EQ(EnsureWinePrefix(), "");
    const std::string text = "Gr\xC3\xBC\xC3\x9F"
                             "e \xE6\x97\xA5\xE6\x9C\xAC \xE2\x82\xAC ok";
    auto pane = WinePane(80, 10, program(), Options({"bytewise", text}), "; echo rc=$?");
    ASSERT_TRUE(pane->done());
    std::vector<std::string> rows = pane->Rows();
    ASSERT_GE(rows.size(), 2u);
    EXPECT_EQ(rows[0].substr(0, rows[0].find_last_not_of(' ') + 1), text);
    EXPECT_EQ(rows[1].substr(0, 4), "rc=0");
}

} // namespace
