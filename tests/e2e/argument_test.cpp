// The one optional argument as a user meets it: an accepted index is the line
// used and the next one stored, anything else shows the help screen and
// touches nothing. Every form the parser takes or refuses is in the unit
// tests (tests/unit/driver/commandline_test.cpp); these are a few of each.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "scenario.h"

namespace {

// 40 usable lines L1..L40, with a comment between, so line n is "L<n>".
std::string NumberedList(int count) {
    std::string list = "; numbered lines\r\n";
    for (int i = 1; i <= count; i++)
        list += "L" + std::to_string(i) + "\r\n";
    return list;
}

SHARED_SCENARIO(Argument, AcceptedIndexWritesThatLineAndStoresTheNext) {
    struct Case {
        std::vector<std::string> args;
        int line; // the line written; the next run writes line + 1
    };
    const Case cases[] = {
        {{}, 2},              // the index built into the executable
        {{""}, 2},            // an empty argument is none
        {{"1"}, 1},           // decimal
        {{"$1F"}, 31},        // hexadecimal
        {{"12", "word"}, 12}, // only the first word counts
    };
    for (const auto& c : cases) {
        std::string shown;
        for (const auto& a : c.args)
            shown += "[" + a + "]";
        SCOPED_TRACE(shown);
        Scenario s;
        s.WriteList(NumberedList(40));
        s.WriteTarget(MakeTargetRecord());
        RunResult r = s.Run(c.args);
        ASSERT_TRUE(ShowsCompletion(s, r));
        EXPECT_EQ(SlotText(s.Target()), "L" + std::to_string(c.line));
        r = s.Run();
        ASSERT_TRUE(ShowsCompletion(s, r));
        EXPECT_EQ(SlotText(s.Target()), "L" + std::to_string(c.line + 1));
    }
}

SHARED_SCENARIO(Argument, RefusedArgumentShowsHelpAndTouchesNothing) {
    const std::vector<std::string> cases[] = {
        {"0"},
        {"32767"},
        {"5a"},
        {"word", "12"},
    };
    for (const auto& args : cases) {
        std::string shown;
        for (const auto& a : args)
            shown += "[" + a + "]";
        SCOPED_TRACE(shown);
        Scenario s;
        s.WriteList(NumberedList(40));
        std::string before = MakeTargetRecord();
        s.WriteTarget(before);
        std::string exe = s.ExeBytes();
        RunResult r = s.Run(args);
        EXPECT_TRUE(ShowsUsage(s, r));
        EXPECT_TRUE(SameBytes(s.Target(), before));
        EXPECT_TRUE(SameBytes(s.ExeBytes(), exe));
    }
}

SHARED_SCENARIO(Argument, HelpAndVersionTouchNothingAndEndWithZero) {
    struct Case {
        std::string arg;
        bool help; // the help screen; else the version line alone
    };
    const Case cases[] = {{"--help", true}, {"-h", true}, {"--version", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arg);
        Scenario s;
        s.WriteList(NumberedList(40));
        std::string before = MakeTargetRecord();
        s.WriteTarget(before);
        std::string exe = s.ExeBytes();
        RunResult r = s.Run({c.arg});
        if (c.help) {
            EXPECT_TRUE(EndsOn(s, r, kExitDone, GoldenScreen("usage")));
            EXPECT_EQ(r.out.find("rotline:"), std::string::npos) << r.out;
        } else {
            EXPECT_EQ(r.exitCode, kExitDone);
            EXPECT_EQ(r.out, "rotline 1.0\n");
        }
        EXPECT_TRUE(SameBytes(s.Target(), before));
        EXPECT_TRUE(SameBytes(s.ExeBytes(), exe));
    }
    // Only the whole word counts.
    Scenario s;
    s.WriteList(NumberedList(40));
    s.WriteTarget(MakeTargetRecord());
    for (const char* arg : {"--helpx", "-H", "--version=1"})
        EXPECT_TRUE(ShowsUsage(s, s.Run({arg}))) << arg;
}

SHARED_SCENARIO(Argument, ATailLongerThanDosKeepsIsRefusedNotCut) {
    // Cut to 126 characters, this one would read as index 12.
    const std::vector<std::string> cases[] = {
        {std::string(124, '0') + "123"},
        {std::string(124, '0') + "12", "x"},
        {"3", std::string(200, 'w')},
    };
    for (const auto& args : cases) {
        SCOPED_TRACE(args[0].size());
        Scenario s;
        s.WriteList(NumberedList(40));
        std::string before = MakeTargetRecord();
        s.WriteTarget(before);
        std::string exe = s.ExeBytes();
        RunResult r = s.Run(args);
        EXPECT_TRUE(ShowsUsage(s, r));
        EXPECT_NE(r.out.find("rotline: the arguments are too long"), std::string::npos) << r.out;
        EXPECT_EQ(r.out.find("000"), std::string::npos) << "no cut argument quoted";
        EXPECT_TRUE(SameBytes(s.Target(), before));
        EXPECT_TRUE(SameBytes(s.ExeBytes(), exe));
    }
    // Exactly as long as a tail may be is taken.
    Scenario s;
    s.WriteList(NumberedList(40));
    s.WriteTarget(MakeTargetRecord());
    EXPECT_TRUE(ShowsCompletion(s, s.Run({std::string(124, '0') + "12"})));
    EXPECT_EQ(SlotText(s.Target()), "L12");
}

} // namespace
