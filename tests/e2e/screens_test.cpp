// The three screens, cell by cell against the golden screens: character and
// attribute of every cell of the screen the program leaves behind, and where
// the cursor stands.
#include <gtest/gtest.h>

#include <string>

#include "scenario.h"

namespace {

SHARED_SCENARIO(Screens, CompletionScreen) {
    Scenario s;
    s.WriteList("alpha\r\n");
    s.WriteTarget(MakeTargetRecord());
    RunResult r = s.Run();
    EXPECT_TRUE(EndsOn(s, r, kExitDone, GoldenScreen("completion")));
}

SHARED_SCENARIO(Screens, UsageScreen) {
    Scenario s;
    RunResult r = s.Run({"0"});
    EXPECT_TRUE(EndsOn(s, r, kExitUsage, GoldenScreen("usage")));
}

SHARED_SCENARIO(Screens, RowsRunOnPastTheEdgeOfANarrowScreen) {
    // On 40 columns every long row continues on the next screen row, and a row
    // drawn later overwrites what an earlier one put there.
    Scenario s;
    s.env["ROTLINE_TEST_VIDEO"] = "mode=1,cols=40,rows=25";
    RunResult r = s.Run({"0"});
    EXPECT_TRUE(EndsOn(s, r, kExitUsage, Relaid(GoldenScreen("usage"), 40, 25)));
}

SHARED_SCENARIO(Screens, ErrorScreen) {
    Scenario s;
    RunResult r = s.Run();
    EXPECT_TRUE(EndsOn(s, r, kExitFatal, GoldenScreen("error")));
    EXPECT_TRUE(ShowsError(s, r, ListFailure("MsgOpenFail")));
}

SHARED_SCENARIO(Screens, LongErrorRowIsCutAt255AndRunsOnOverTheNextRows) {
    Scenario s;
    s.WriteList("alpha\r\n");
    std::string dir = s.DataDir() + "/" + std::string(200, 'd');
    s.env["RL"] = dir;
    RunResult r = s.Run();
    std::string row = ErrorRow(FirstOpenMessage(dir + "\\" + kTargetFileName));
    ASSERT_EQ(row.size(), 255u);
    // The cursor goes to row 4 even though the error row reaches row 5.
    EXPECT_TRUE(ShowsError(s, r, FirstOpenMessage(dir + "\\" + kTargetFileName)));
}

} // namespace
