// The Wine harness, shown with the suite's probe and lock holder: what a
// Windows program is given (arguments, environment, working folder) and what
// comes back (exit code, output, files), and region locks between two Windows
// processes.
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "harness/peimage.h"
#include "harness/wine.h"
#include "support/scratch.h"

namespace {

const std::string kProbe = ROTLINE_WIN64_TOOLS "/probe.exe";
const std::string kLockHolder = ROTLINE_WIN64_TOOLS "/lock_holder.exe";

WinEnd Probe(const ScratchDir& dir, const std::vector<std::string>& args,
             const std::map<std::string, std::string>& env = {}) {
    WinRun run;
    run.args = args;
    run.env = env;
    run.cwd = dir.path();
    return RunWindowsProgram(kProbe, run);
}

TEST(WineHarness, GivesTheProgramsExitCode) {
    ScratchDir dir;
    for (int code : {0, 1, 2, 3, 201, 255}) {
        SCOPED_TRACE(code);
        EXPECT_EQ(Probe(dir, {"exit", std::to_string(code)}).exitCode, code);
    }
    WinEnd usage = Probe(dir, {"no-such-command"});
    EXPECT_EQ(usage.exitCode, 120);
    EXPECT_EQ(usage.out, "usage: probe exit|env|cwd|write|lock|rva|attributes|security ...\n");
}

TEST(WineHarness, PassesTheEnvironmentArgumentsAndWorkingFolder) {
    ScratchDir dir;
    const std::string value = "a b=c \xC3\xA4 \\ \"q\"";
    WinEnd env = Probe(dir, {"env", "ROTLINE_PROBE"}, {{"ROTLINE_PROBE", value}});
    EXPECT_EQ(env.exitCode, 0);
    EXPECT_EQ(env.out, value + "\n");
    EXPECT_EQ(Probe(dir, {"env", "ROTLINE_NOT_SET"}).exitCode, 1);

    WinEnd cwd = Probe(dir, {"cwd"});
    EXPECT_EQ(cwd.exitCode, 0);
    EXPECT_EQ(cwd.out, WindowsPath(dir.path()) + "\n");

    // Blanks, quotes and backslashes in arguments reach the program as written.
    const std::string text = "two  blanks \"quoted\" back\\slash\\ \xC3\xA4";
    EXPECT_EQ(Probe(dir, {"write", "name with blanks.txt", text}).exitCode, 0);
    EXPECT_EQ(ReadWholeFile(dir.file("name with blanks.txt")), text);
    EXPECT_EQ(Probe(dir, {"write", WindowsPath(dir.file("by full path.txt")), "x"}).exitCode, 0);
    EXPECT_EQ(ReadWholeFile(dir.file("by full path.txt")), "x");
}

WindowsHelper HoldLock(const ScratchDir& dir, const std::string& kind, int offset, int length) {
    WinRun run;
    run.args = {"shared.dat", kind, std::to_string(offset), std::to_string(length)};
    run.cwd = dir.path();
    return WindowsHelper(kLockHolder, run);
}

constexpr int kErrorLockViolation = 33;

TEST(WineHarness, ALockHeldByASecondProcessRefusesLockFileExOverItsRange) {
    ScratchDir dir;
    WriteWholeFile(dir.file("shared.dat"), std::string(400, 'x'));
    struct Case {
        const char* what;
        int offset, length, result;
    };
    const Case kCases[] = {
        {"inside the held range", 120, 10, kErrorLockViolation},
        {"its last byte", 149, 1, kErrorLockViolation},
        {"overlapping its start", 90, 11, kErrorLockViolation},
        {"just in front of it", 90, 10, 0},
        {"just behind it", 150, 10, 0},
    };
    for (const char* kind : {"exclusive", "shared"}) {
        SCOPED_TRACE(kind);
        WindowsHelper holder = HoldLock(dir, kind, 100, 50);
        ASSERT_EQ(holder.firstLine(), "locked");
        for (const Case& c : kCases) {
            SCOPED_TRACE(c.what);
            WinEnd lock = Probe(
                dir, {"lock", "shared.dat", std::to_string(c.offset), std::to_string(c.length)});
            EXPECT_EQ(lock.exitCode, c.result) << lock.out;
        }
        // A second holder is refused as well, and says so.
        WindowsHelper second = HoldLock(dir, "exclusive", 140, 20);
        EXPECT_EQ(second.firstLine(), "refused 21"); // 33 in hexadecimal
        EXPECT_EQ(second.Stop(), 2);
        EXPECT_EQ(holder.Stop(), 0);
        EXPECT_EQ(Probe(dir, {"lock", "shared.dat", "120", "10"}).exitCode, 0);
    }
}

// The loaded image's constants lie at the addresses relative to its base that
// the section table gives them, wherever the system placed the image.
TEST(WinePeImage, ConstantsLieWhereTheSectionTableSays) {
    ScratchDir dir;
    WinEnd places = Probe(dir, {"rva"});
    ASSERT_EQ(places.exitCode, 0);
    char expected[64];
    snprintf(expected, sizeof expected, "data %x\nreadonly %x\n", SymbolRva(kProbe, "MarkedData"),
             SymbolRva(kProbe, "MarkedReadOnly"));
    EXPECT_EQ(places.out, expected);
}

} // namespace
