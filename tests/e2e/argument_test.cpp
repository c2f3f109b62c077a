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

TEST(Argument, AcceptedIndexWritesThatLineAndStoresTheNext) {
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

TEST(Argument, RefusedArgumentShowsHelpAndTouchesNothing) {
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

} // namespace
