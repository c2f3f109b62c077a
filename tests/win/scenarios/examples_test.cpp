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
    std::string out = ReadWholeFile(s.dir.file("rotline.out"));
    EXPECT_EQ(out.rfind(TitleRow(), 0), 0u);
    // Windows' own line end, for Notepad and every other reader of the log.
    for (size_t at = out.find('\n'); at != std::string::npos; at = out.find('\n', at + 1))
        EXPECT_TRUE(at > 0 && out[at - 1] == '\r') << "a bare LF at " << at;
    EXPECT_EQ(ReadWholeFile(s.dir.file("rotline.err")), "");

    std::filesystem::remove(s.ListPath());
    WinEnd failed = RunCmd(s);
    EXPECT_EQ(failed.exitCode, kExitFatal) << failed.out;
    EXPECT_EQ(ReadWholeFile(s.dir.file("rotline.err")),
              "rotline: cannot open " + WindowsPath(s.ListPath()) + ": " + kFileNotFound + "\r\n");
}

} // namespace
