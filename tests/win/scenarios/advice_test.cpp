// The exit-3 advice on Windows, followed as a user follows it: the command
// pasted into cmd (here the one line of a batch file that `cmd /c` runs) in
// the folder of the list, and then the program it leaves run there, which
// stores its position.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "harness/winbuild.h"
#include "harness/windows_run.h"
#include "harness/wine.h"
#include "support/advice.h"

namespace {

// command run by cmd in folder; its exit code and what it printed.
WinEnd InCmd(const std::string& folder, const std::string& command) {
    const std::string batch = folder + "/../pasted.cmd";
    WriteWholeFile(batch, "@" + command + "\r\n");
    WinRun run;
    run.cwd = folder;
    run.args = {"/c", WindowsPath(std::filesystem::weakly_canonical(batch).string())};
    return RunWindowsProgram("cmd", run);
}

// A folder of the prefix's as the host has it: drive C: is its drive_c.
std::string HostPathOf(std::string windowsPath) {
    while (!windowsPath.empty() && (windowsPath.back() == '\r' || windowsPath.back() == '\n'))
        windowsPath.pop_back();
    if (windowsPath.rfind("C:\\", 0) != 0)
        return "";
    std::replace(windowsPath.begin(), windowsPath.end(), '\\', '/');
    return std::string(WINE_PREFIX_DIR) + "/drive_c/" + windowsPath.substr(3);
}

} // namespace

TEST(WindowsAdvice, ACopyOfYourOwnMadeAsAdvisedStoresItsPosition) {
    ASSERT_EQ(EnsureWinePrefix(), "");
    Scenario s(ROTLINE_SHIPPED_BIN);
    const std::string ownPlace =
        HostPathOf(InCmd(s.RunDir(), "echo %LOCALAPPDATA%\\Programs\\rotline").out);
    ASSERT_NE(ownPlace, "");
    // Where no folder is there yet, as on a machine that never had one.
    std::filesystem::remove_all(ownPlace);
    s.WriteList("one\r\ntwo\r\nthree\r\n");
    s.WriteTarget(MakeTargetRecord());
    ASSERT_EQ(chmod(s.Exe().c_str(), 0555), 0);

    RunResult first = RunOnWindows(s, s.Exe());
    EXPECT_EQ(first.exitCode, kExitNotStored) << first.out;
    const std::string line = EndLine(first.out);
    EXPECT_NE(line.find("(make a copy of your own, %LOCALAPPDATA%\\Programs\\rotline\\rotline.exe"),
              std::string::npos)
        << line;
    WinEnd pasted = InCmd(s.RunDir(), AdvisedCommand(line));
    EXPECT_EQ(pasted.exitCode, 0) << pasted.out;

    const std::string copy = ownPlace + "/rotline.exe";
    RunResult again = RunOnWindows(s, copy);
    EXPECT_EQ(again.exitCode, kExitDone) << again.out;
    EXPECT_EQ(SlotText(s.Target()), "two");
    TakeAwayMovedAside(ownPlace);
    EXPECT_EQ(RunOnWindows(s, copy).exitCode, kExitDone);
    EXPECT_EQ(SlotText(s.Target()), "three");
    TakeAwayMovedAside(ownPlace);

    // Read-only again, in the user's own place: the copy is theirs, and only
    // its attribute is in the way (a copy would be the program itself).
    ASSERT_EQ(chmod(copy.c_str(), 0555), 0);
    RunResult readOnly = RunOnWindows(s, copy);
    EXPECT_EQ(readOnly.exitCode, kExitNotStored) << readOnly.out;
    const std::string yours = EndLine(readOnly.out);
    EXPECT_NE(yours.find("(it is yours: attrib -r \""), std::string::npos) << yours;
    pasted = InCmd(s.RunDir(), AdvisedCommand(yours));
    EXPECT_EQ(pasted.exitCode, 0) << pasted.out;
    EXPECT_EQ(RunOnWindows(s, copy).exitCode, kExitDone);
    EXPECT_EQ(SlotText(s.Target()), "one");
    std::filesystem::remove_all(ownPlace);
}
