// --next and --list where only Linux shows it: standard output that fails, a
// long list listed in whole buffers, and a real terminal. What they show, on
// every build, is in shared/view_cases.cpp.
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "../../src/platform/config.h"
#include "support/run_place.h"
#include "support/target_record.h"
#include "support/tmux.h"

namespace {

// Lines "1", "2", ... with a comment before every hundredth.
std::string NumberedList(int count) {
    std::string list;
    for (int n = 1; n <= count; n++)
        list += (n % 100 == 0 ? ";c\r\n" : "") + std::to_string(n) + "\r\n";
    return list;
}

RunPlace& Placed(RunPlace& place, const std::string& list) {
    place.WriteList(list);
    place.WriteTarget(MakeTargetRecord(512, "before"));
    return place;
}

} // namespace

TEST(View, StandardOutputThatFailsIsAnOutputFailure) {
    // A list long enough to fill any pipe: a closed one fails at a later write.
    const std::string list = NumberedList(40000);
    struct Case {
        const char* what;
        const char* view;
        const char* into;
    };
    const Case cases[] = {
        {"a full disk", "--next", ">/dev/full"},
        {"a full disk", "--list", ">/dev/full"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.view) + " into " + c.what);
        RunPlace place(ROTLINE_BIN);
        Placed(place, list);
        const std::string target = place.Target(), exe = place.ExeBytes();
        std::string command = "cd " + ShellQuoted(place.RunDir()) +
                              " && { RL=" + ShellQuoted(place.DataDir()) + " ./rotline " + c.view +
                              " 2>&3 " + c.into + "; echo rc=$? >&3; } 3>&1";
        std::string out = ShellOutput("bash -c " + ShellQuoted(command));
        EXPECT_NE(out.find("rotline: cannot write to standard output: "), std::string::npos) << out;
        EXPECT_NE(out.find("rc=4\n"), std::string::npos) << out;
        EXPECT_EQ(place.Target(), target);
        EXPECT_EQ(place.ExeBytes(), exe);
    }
}

// A reader that stops reading (head, grep -q) chose to: the view ends as
// done, and says nothing of it, as the screen does into such a pipe.
TEST(View, AReaderThatStopsReadingEndsTheViewQuietly) {
    RunPlace place(ROTLINE_BIN);
    Placed(place, NumberedList(40000));
    const std::string target = place.Target(), exe = place.ExeBytes();
    for (const char* reader : {"head -n 1", "(exec 0<&-; true)"}) {
        SCOPED_TRACE(reader);
        std::string command = "cd " + ShellQuoted(place.RunDir()) +
                              " && { ./rotline --list 2>&3 | " + reader +
                              "; echo rc=${PIPESTATUS[0]} >&3; } 3>&1";
        std::string out = ShellOutput("bash -c " + ShellQuoted(command));
        const std::string expected =
            std::string(reader).rfind("head", 0) == 0 ? " 1\t1\nrc=0\n" : "rc=0\n";
        EXPECT_EQ(out, expected);
        EXPECT_EQ(place.Target(), target);
        EXPECT_EQ(place.ExeBytes(), exe);
    }
}

TEST(View, ALongListIsWrittenInWholeBuffersNotLineByLine) {
    if (access("/usr/bin/strace", X_OK) != 0)
        GTEST_SKIP() << "strace is not installed";
    RunPlace place(ROTLINE_BIN);
    Placed(place, NumberedList(40000));
    const std::string trace = place.Aside("writes");
    RunResult r = place.RunCopy(
        "/usr/bin/strace",
        {"-o", trace, "-e", "trace=write", "-e", "signal=none", place.Exe(), "--list"},
        // The sanitizers' leak check cannot run under a tracer.
        {{"ASAN_OPTIONS", "detect_leaks=0"}});
    ASSERT_EQ(r.exitCode, 0) << r.out.substr(0, 200);
    const std::string calls = ReadWholeFile(trace);
    size_t writes = 0;
    for (size_t at = 0; (at = calls.find("write(1,", at)) != std::string::npos; at++)
        writes++;
    // A whole buffer to a write, and the last part.
    EXPECT_GT(writes, 0u) << calls.substr(0, 200);
    EXPECT_LE(writes, r.out.size() / kOwnOutputSize + 1) << r.out.size() << " bytes";
    EXPECT_NE(r.out.find(">2\t2\n"), std::string::npos);
}

TEST(View, OnATerminalOnlyTheLinesComeBelowTheCommand) {
    RunPlace place(ROTLINE_SHIPPED_BIN);
    Placed(place, "; list\r\none\r\ntwo\r\n");
    TmuxPane pane(80, 12,
                  "printf 'text above\\n'; cd " + ShellQuoted(place.RunDir()) +
                      " && ./rotline --next; ./rotline --list 1; echo rc=$?");
    ASSERT_TRUE(pane.done());
    std::vector<std::string> rows = pane.Rows();
    ASSERT_GE(rows.size(), 7u);
    const std::vector<std::string> expected = {"text above",
                                               "2       two",
                                               ">1      one",
                                               " 2      two",
                                               "2 usable lines, stored index 2",
                                               "rc=0",
                                               ""};
    for (size_t i = 0; i < expected.size(); i++)
        EXPECT_EQ(rows[i].substr(0, rows[i].find_last_not_of(' ') + 1), expected[i]) << i;
}
