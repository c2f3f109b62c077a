// What only DOS takes: "/?" asks for help, options in any case, and --version
// prints through DOS.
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
    // DOS users type in capitals: every option word is taken in any case.
    dos.Run({"SET RL=DATA", "RUN H ROTLINE.EXE /?", "RUN V ROTLINE.EXE --version > VER.TXT",
             "RUN HC ROTLINE.EXE --HELP", "RUN HH ROTLINE.EXE /H", "RUN HD ROTLINE.EXE -h",
             "RUN VC ROTLINE.EXE --VERSION > VERC.TXT", "RUN NC ROTLINE.EXE --NEXT > NEXT.TXT"});
    for (const char* name : {"H", "HC", "HH", "HD"}) {
        SCOPED_TRACE(name);
        DosEnd help = dos.End(name);
        EXPECT_EQ(help.exitCode, 0);
        EXPECT_EQ(help.screen.Row(2).rfind("Usage: rotline", 0), 0u) << help.screen.Row(2);
        EXPECT_EQ(help.screen.cursorRow, 20);
    }
    EXPECT_EQ(dos.End("V").exitCode, 0);
    EXPECT_EQ(dos.Get("VER.TXT"), "rotline 1.0\r\n");
    EXPECT_EQ(dos.End("VC").exitCode, 0);
    EXPECT_EQ(dos.Get("VERC.TXT"), "rotline 1.0\r\n");
    EXPECT_EQ(dos.End("NC").exitCode, 0);
    EXPECT_EQ(dos.Get("NEXT.TXT"), "2\ttwo\r\n");
    EXPECT_TRUE(dos.Get(kStore) == before) << "the target file changed";
    EXPECT_TRUE(dos.Get("ROTLINE.EXE") == ReadWholeFile(ROTLINE_EXE)) << "the executable changed";
}
