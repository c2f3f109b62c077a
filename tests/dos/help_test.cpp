// What only DOS takes: "/?" asks for help, and --version prints through DOS.
// (The cases of cases_test.cpp run through every build.)
#include <gtest/gtest.h>

#include "harness/dosbox.h"
#include "support/run_place.h"
#include "support/target_record.h"

namespace {

const std::string kStore = "DATA\\STORE.DAT";

} // namespace

TEST(DosCases, SlashQuestionAsksForHelpAndVersionGoesThroughDos) {
    DosBox dos;
    dos.PutRotline();
    dos.Put(kListName, DosLines({"one", ";comment", "", " blank-led", "two", "three"}));
    std::string before = MakeTargetRecord(512, "old text here");
    dos.Put(kStore, before);
    dos.Run({"SET RL=DATA", "RUN H ROTLINE.EXE /?", "RUN V ROTLINE.EXE --version > VER.TXT"});
    DosEnd help = dos.End("H");
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_EQ(help.screen.Row(2).rfind("Usage: rotline", 0), 0u) << help.screen.Row(2);
    EXPECT_EQ(help.screen.cursorRow, 20);
    EXPECT_EQ(dos.End("V").exitCode, 0);
    EXPECT_EQ(dos.Get("VER.TXT"), "rotline 1.0\r\n");
    EXPECT_TRUE(dos.Get(kStore) == before) << "the target file changed";
    EXPECT_TRUE(dos.Get("ROTLINE.EXE") == ReadWholeFile(ROTLINE_EXE)) << "the executable changed";
}
