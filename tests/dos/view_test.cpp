// What only DOS takes of the views: "/N" and "/L", in either case, as --next
// and --list. (What they show on every build is in e2e/shared/view_cases.cpp.)
#include <gtest/gtest.h>

#include "harness/dosbox.h"
#include "support/run_place.h"
#include "support/target_record.h"

TEST(DosCases, SlashNAndSlashLAreNextAndList) {
    DosBox dos;
    dos.PutRotline();
    dos.Put(kListName, DosLines({"one", ";comment", "", " blank-led", "two", "three"}));
    const std::string store = "DATA\\STORE.DAT";
    std::string before = MakeTargetRecord(512, "old text here");
    dos.Put(store, before);
    dos.Run({"RUN N ROTLINE.EXE /N > N.TXT", "RUN L ROTLINE.EXE /l 3 > L.TXT",
             "RUN X ROTLINE.EXE /n 4 5 > X.TXT"});
    EXPECT_EQ(dos.End("N").exitCode, 0);
    EXPECT_EQ(dos.Get("N.TXT"), "2\ttwo\r\n");
    EXPECT_EQ(dos.End("L").exitCode, 0);
    EXPECT_EQ(dos.Get("L.TXT"),
              " 1\tone\r\n 2\ttwo\r\n>3\tthree\r\n3 usable lines, stored index 2\r\n");
    // A word after the index is refused, as after --next.
    EXPECT_EQ(dos.End("X").exitCode, 2);
    EXPECT_EQ(dos.End("X").screen.Row(2).rfind("Usage: rotline", 0), 0u);
    EXPECT_TRUE(dos.Get(store) == before) << "the target file changed";
    EXPECT_TRUE(dos.Get("ROTLINE.EXE") == ReadWholeFile(ROTLINE_EXE)) << "the executable changed";
}
