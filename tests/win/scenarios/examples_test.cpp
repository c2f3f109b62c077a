// The Windows example the README gives, run as Task Scheduler would run it:
// examples/rotline.cmd through the command interpreter, beside rotline.exe.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "harness/windows_run.h"
#include "harness/wine.h"

namespace {

// The system's message for ERROR_FILE_NOT_FOUND as Wine gives it (Windows
// itself says "The system cannot find the file specified").
const std::string kFileNotFound = "File not found";

WinEnd RunCmd(const Scenario& s) {
    WinRun run;
    run.args = {"/c", WindowsPath(s.dir.file("rotline.cmd"))};
    run.env = {{"RL", s.DataDir()}};
    return RunWindowsProgram("cmd", run);
}

TEST(WindowsExamples, TheCmdRunsTheProgramInItsFolderAndEndsWithItsExitCode) {
    Scenario s(ROTLINE_SHIPPED_BIN);
    CopyFile(ROTLINE_SOURCE_DIR "/examples/rotline.cmd", s.dir.file("rotline.cmd"));
    s.WriteList("alpha\r\nbeta\r\n");
    s.WriteTarget(MakeTargetRecord());

    WinEnd done = RunCmd(s);
    EXPECT_EQ(done.exitCode, kExitDone) << done.out;
    EXPECT_EQ(SlotText(s.Target()), "beta");
    EXPECT_EQ(ReadWholeFile(s.dir.file("rotline.out")).rfind(TitleRow(), 0), 0u);
    EXPECT_EQ(ReadWholeFile(s.dir.file("rotline.err")), "");

    std::filesystem::remove(s.ListPath());
    WinEnd failed = RunCmd(s);
    EXPECT_EQ(failed.exitCode, kExitFatal) << failed.out;
    EXPECT_EQ(ReadWholeFile(s.dir.file("rotline.err")),
              "rotline: cannot open " + WindowsPath(s.ListPath()) + ": " + kFileNotFound + "\n");
}

} // namespace
