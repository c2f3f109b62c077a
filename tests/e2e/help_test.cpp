// --help as Linux programs answer it: a short usage text on standard output,
// exit 0, nothing else touched and no screen; options taken as written, as
// Linux takes them, so that a word in capitals is an argument like any other.
// (DOS keeps the help screen: dos/help_test.cpp; Windows: win/scenarios/.)
#include <gtest/gtest.h>

#include "scenario.h"

TEST(Help, HelpPrintsTheUsageTextOnStandardOutputAndTouchesNothing) {
    Scenario s(ROTLINE_SHIPPED_BIN);
    s.WriteList("one\r\n");
    const std::string before = MakeTargetRecord();
    s.WriteTarget(before);
    const std::string exe = s.ExeBytes();
    for (const char* word : {"--help", "-h"}) {
        SCOPED_TRACE(word);
        RunResult r = s.RunApart({word});
        EXPECT_EQ(r.exitCode, kExitDone);
        EXPECT_EQ(r.err, "");
        EXPECT_EQ(r.out.rfind("Usage: RL=/path/to/data rotline [index]\n", 0), 0u) << r.out;
        for (const char* named : {"--next", "--list", "--version", "Exit codes: 0 done",
                                  "3 line written but its place not stored", "man rotline"})
            EXPECT_NE(r.out.find(named), std::string::npos) << named;
        EXPECT_EQ(r.out.find("SET RL=C:"), std::string::npos);
        EXPECT_EQ(r.out.find('\r'), std::string::npos);
        EXPECT_EQ(r.out.back(), '\n');
        EXPECT_TRUE(SameBytes(s.Target(), before));
        EXPECT_TRUE(SameBytes(s.ExeBytes(), exe));
    }
}

TEST(Help, AUsageTextThatCannotBeWrittenIsAnOutputFailure) {
    Scenario s(ROTLINE_SHIPPED_BIN);
    std::string out = ShellOutput("cd " + ShellQuoted(s.RunDir()) +
                                  " && ./rotline --help 2>&1 >/dev/full; echo rc=$?");
    EXPECT_NE(out.find("rotline: cannot write to standard output: "), std::string::npos) << out;
    EXPECT_NE(out.find("rc=4\n"), std::string::npos) << out;
}

// What DOS and Windows take in any case, and as "/" options, Linux does not.
TEST(Help, OptionsInOtherCasesOrWithASlashAreArguments) {
    Scenario s;
    s.WriteList("one\r\n");
    const std::string before = MakeTargetRecord();
    s.WriteTarget(before);
    for (const char* word : {"--HELP", "-H", "--NEXT", "--List", "--VERSION", "/?", "/h", "-?"}) {
        SCOPED_TRACE(word);
        RunResult r = s.RunApart({word});
        EXPECT_EQ(r.exitCode, kExitUsage);
        EXPECT_EQ(r.out.rfind(TitleRow() + "\n", 0), 0u) << r.out;
        EXPECT_NE(r.err.find("rotline: invalid argument '" + std::string(word) + "'"),
                  std::string::npos)
            << r.err;
        EXPECT_TRUE(SameBytes(s.Target(), before));
    }
}
