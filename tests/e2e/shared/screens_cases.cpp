// The three screens, cell by cell against the golden screens, on every build:
// character and attribute of every cell the program leaves, and the cursor.
#include <gtest/gtest.h>

#include <string>

#include "e2e/catalogue_texts.h"
#include "support/cross_scenario.h"
#include "support/golden.h"
#include "support/target_record.h"

namespace {

CrossScenario Named(const std::string& name, std::vector<std::string> args, int exitCode,
                    const ScreenDump& screen) {
    CrossScenario s;
    s.name = name;
    s.args = std::move(args);
    s.expect.exitCode = exitCode;
    s.expect.screen = screen;
    return s;
}

} // namespace

CROSS_BUILD_CASES(Screens, EachEndLeavesItsScreen) {
    std::vector<CrossScenario> s = {
        Named("completion", {}, 0, GoldenScreen("completion")),
        Named("usage", {"0"}, 2, GoldenScreen("usage")),
        Named("error: no list", {}, 1, GoldenScreen("error")),
        Named("error: no list, its message", {}, 1, ErrorScreen(ListFailure("MsgOpenFail"))),
    };
    s[0].list = "alpha\r\n";
    s[0].files["DATA\\STORE.DAT"] = MakeTargetRecord();
    RunCrossCases(s);
}

CROSS_BUILD_CASES(Screens, RowsRunOnPastTheEdgeOfANarrowScreen) {
    // On 40 columns every long row continues on the next screen row, and a row
    // drawn later overwrites what an earlier one put there. A table of its own:
    // the DOS machine keeps the mode for the runs after it.
    CrossScenario s = Named("usage on 40 columns", {"0"}, 2, Relaid(GoldenScreen("usage"), 40, 25));
    s.hostedVideo = "adapter=vga,mode=1,cols=40,rows=25,cursor=0:0";
    s.dosPrep = {"\\PREP.EXE MODE 1"};
    RunCrossCases({s});
}

CROSS_BUILD_CASES(Screens, LongErrorRowIsCutAt255AndRunsOnOverTheNextRows) {
    CrossScenario s;
    s.name = "a folder of 240 characters";
    s.list = "alpha\r\n";
    s.targetDir = "DATA\\" + std::string(240, 'd');
    const std::string message = FirstOpenMessage(*s.targetDir + "\\" + kTargetFileName);
    ASSERT_EQ(ErrorRow(message).size(), 255u);
    // The cursor goes to row 4 even though the error row reaches row 5.
    s.expect.exitCode = 1;
    s.expect.screen = ErrorScreen(message);
    s.notOnDos = "DOS paths are far shorter";
    RunCrossCases({s});
}
