// What only a real DOS kernel shows of ROTLINE.EXE.
#include <gtest/gtest.h>

#include "harness/freedos.h"
#include "support/cross_scenario.h"
#include "support/golden.h"
#include "support/run_place.h"
#include "support/target_record.h"

TEST(FreeDosKernel, Smoke) {
    FreeDos dos;
    dos.PutRotline();
    dos.Put(kListName, DosLines({"alpha", "beta"}));
    dos.Put("DATA\\STORE.DAT", MakeTargetRecord(512, "old"));
    dos.Run({"SET RL=DATA", "RUN T ROTLINE.EXE"});
    DosEnd end = dos.End("T");
    EXPECT_EQ(end.exitCode, 0);
    EXPECT_TRUE(SameScreen(end.screen, GoldenScreen("completion")));
}
