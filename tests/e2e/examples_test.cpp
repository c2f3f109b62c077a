// The examples the README gives, run as it gives them.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "scenario.h"

namespace {

const std::string kExamples = std::string(ROTLINE_SOURCE_DIR) + "/examples";

} // namespace

TEST(Examples, MakeStoreMakesOneRecordTheProgramTakes) {
    Scenario s;
    ASSERT_EQ(ShellOutput(kExamples + "/make-store.sh " + ShellQuoted(s.TargetPath()) +
                          " 'first text'; echo $?"),
              "0\n");
    std::string store = s.Target();
    ASSERT_EQ(store.size(), kRecordSize);
    EXPECT_EQ(store.substr(0, 2), std::string("\x00\x02", 2));
    EXPECT_EQ(SlotText(store), "first text");
    s.WriteList("alpha\r\nbeta\r\n");
    EXPECT_EQ(s.Run().exitCode, kExitDone);
    EXPECT_EQ(SlotText(s.Target()), "beta");
}

#ifdef ROTLINE_EXE
TEST(Examples, DosboxRunEndsWithTheDosProgramsExitCode) {
    ScratchDir dir;
    CopyFile(ROTLINE_EXE, dir.file("ROTLINE.EXE"));
    CopyFile(kExamples + "/ROTLINE.LST", dir.file("ROTLINE.LST"));
    WriteWholeFile(dir.file("STORE.DAT"), MakeTargetRecord());
    auto run = [&](const std::string& index) {
        return ShellOutput(kExamples + "/dosbox-run.sh " + ShellQuoted(dir.path()) + " " + index +
                           " >/dev/null 2>&1; echo $?");
    };
    EXPECT_EQ(run(""), "0\n");
    EXPECT_EQ(SlotText(ReadWholeFile(dir.file("STORE.DAT"))),
              "Remember to lock your screen when you leave your desk.");
    EXPECT_EQ(run("0"), "2\n");
    std::filesystem::remove(dir.file("ROTLINE.LST"));
    EXPECT_EQ(run(""), "1\n");
}
#endif
