// What only Windows (with DOS) takes of the views: "/N" and "/L", in either
// case, as --next and --list. (What they show on every build is in
// e2e/shared/view_cases.cpp.)
#include <gtest/gtest.h>

#include "harness/windows_run.h"
#include "harness/wine.h"
#include "support/tmux.h"

TEST(WindowsView, SlashNAndSlashLAreNextAndList) {
    Scenario s;
    s.WriteList("one\r\n;comment\r\n\r\n blank-led\r\ntwo\r\nthree\r\n");
    const std::string before = MakeTargetRecord(512, "old text here");
    s.WriteTarget(before);
    const std::string exe = s.ExeBytes();
    struct Case {
        std::vector<std::string> args;
        int exitCode;
        std::string out; // or the start of the line on standard error
    };
    const Case cases[] = {
        {{"/N"}, 0, "2\ttwo\n"},
        {{"/n", "3"}, 0, "3\tthree\n"},
        {{"/L"}, 0, " 1\tone\n>2\ttwo\n 3\tthree\n3 usable lines, stored index 2\n"},
        {{"/l", "9"}, 0, ">1\tone\n 2\ttwo\n 3\tthree\n3 usable lines, stored index 2\n"},
        {{"/N", "1", "2"}, 2, "rotline: invalid argument '2'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args[0] + (c.args.size() > 1 ? " " + c.args[1] : ""));
        RunResult r = RunOnWindows(s, s.Exe(), c.args);
        EXPECT_EQ(r.exitCode, c.exitCode) << r.out;
        if (c.exitCode == 0) {
            EXPECT_EQ(r.out, c.out);
        } else {
            EXPECT_NE(r.out.find(c.out), std::string::npos) << r.out;
        }
        EXPECT_TRUE(SameBytes(s.Target(), before));
        EXPECT_TRUE(SameBytes(s.ExeBytes(), exe));
    }
}

// In a console the lines come below the command as they come into a pipe,
// and nothing of the screen is drawn over them.
TEST(WindowsView, InAConsoleTheLinesComeBelowTheCommand) {
    ASSERT_EQ(EnsureWinePrefix(), "");
    Scenario s(ROTLINE_SHIPPED_BIN);
    s.WriteList("one\r\n;comment\r\ntwo\r\n");
    WinRun run;
    run.args = {"/L"};
    run.cwd = s.dir.path();
    auto pane = WinePane(80, 12, s.Exe(), run, "; echo rc=$?");
    ASSERT_TRUE(pane->done());
    std::vector<std::string> rows = pane->Rows();
    const std::vector<std::string> expected = {" 1      one", ">2      two",
                                               "2 usable lines, stored index 2", "rc=0"};
    ASSERT_GE(rows.size(), expected.size());
    for (size_t i = 0; i < expected.size(); i++)
        EXPECT_EQ(rows[i].substr(0, rows[i].find_last_not_of(' ') + 1), expected[i]) << i;
}
