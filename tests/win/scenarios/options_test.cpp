// The options as Windows users type them, and the program's text as Windows
// ends lines: help asked for in any of the ways Windows programs take, a short
// usage text in Windows' words on standard output; every option word in any
// case; every line the program writes itself ended in CR LF.
#include <gtest/gtest.h>

#include "harness/winbuild.h"
#include "harness/windows_run.h"

namespace {

RunResult RunAsWritten(const Scenario& s, const std::vector<std::string>& args) {
    RunOptions options;
    options.cwd = s.RunDir();
    options.args = args;
    options.env = s.env;
    return RunLaunchedAsWritten(s.Exe(), options);
}

// Every line of text ends in CR LF, the last one too.
testing::AssertionResult LinesEndInCrLf(const std::string& text) {
    if (text.empty() || text.back() != '\n')
        return testing::AssertionFailure() << "no line end at the end: " << text;
    for (size_t at = text.find('\n'); at != std::string::npos; at = text.find('\n', at + 1))
        if (at == 0 || text[at - 1] != '\r')
            return testing::AssertionFailure() << "an LF alone at " << at << ": " << text;
    return testing::AssertionSuccess();
}

} // namespace

TEST(WindowsOptions, HelpIsAskedForAsWindowsProgramsTakeItAndPrintsTheUsageText) {
    Scenario s(ROTLINE_SHIPPED_BIN);
    s.WriteList("one\r\n");
    const std::string before = MakeTargetRecord();
    s.WriteTarget(before);
    const std::string exe = s.ExeBytes();
    for (const char* word : {"/?", "-h", "/h", "--help", "-?", "/H", "--HELP", "-H", "/help"}) {
        SCOPED_TRACE(word);
        RunResult r = RunAsWritten(s, {word});
        EXPECT_EQ(r.exitCode, kExitDone) << r.out;
        EXPECT_EQ(r.out.rfind("Usage: set RL=C:\\path\\to\\data\r\n", 0), 0u) << r.out;
        for (const char* named :
             {"--next", "--list", "--version", "/N", "/L", "Exit codes: 0 done", "README.TXT"})
            EXPECT_NE(r.out.find(named), std::string::npos) << named;
        EXPECT_TRUE(LinesEndInCrLf(r.out));
        EXPECT_TRUE(SameBytes(s.Target(), before));
        EXPECT_TRUE(SameBytes(s.ExeBytes(), exe));
    }
}

TEST(WindowsOptions, OptionWordsAreTakenInAnyCase) {
    Scenario s;
    s.WriteList("one\r\ntwo\r\n");
    s.WriteTarget(MakeTargetRecord());
    struct Case {
        std::vector<std::string> args;
        std::string out;
    } cases[] = {
        {{"--VERSION"}, "rotline 1.0\r\n"},
        {{"--Next"}, "2\ttwo\r\n"},
        {{"--NEXT", "1"}, "1\tone\r\n"},
        {{"--LIST"}, " 1\tone\r\n>2\ttwo\r\n2 usable lines, stored index 2\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args[0]);
        RunResult r = RunAsWritten(s, c.args);
        EXPECT_EQ(r.exitCode, kExitDone) << r.out;
        EXPECT_EQ(r.out, c.out);
    }
    // A word that only looks like one is an argument like any other.
    RunResult r = RunOnWindows(s, s.Exe(), {"--NEXTX"});
    EXPECT_EQ(r.exitCode, kExitUsage) << r.out;
}

// The screen as text in a pipe ends its lines in CR LF too.
TEST(WindowsOptions, TheScreenAsTextEndsItsLinesInCrLf) {
    Scenario s;
    s.WriteList("one\r\n");
    s.WriteTarget(MakeTargetRecord());
    RunResult done = RunAsWritten(s, {});
    EXPECT_EQ(done.exitCode, kExitDone) << done.out;
    EXPECT_EQ(done.out.rfind(TitleRow() + "\r\n\r\n", 0), 0u) << done.out;
    EXPECT_TRUE(LinesEndInCrLf(done.out));
}
