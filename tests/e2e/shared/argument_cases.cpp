// The one optional argument as a user meets it, on every build: an accepted
// index is the line used and the next one stored, anything else shows the help
// screen and touches nothing. Every form the parser takes or refuses is in the
// unit tests (tests/unit/driver/commandline_test.cpp); these are a few of each.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/cross_scenario.h"
#include "support/golden.h"
#include "support/target_record.h"

namespace {

// 40 usable lines L1..L40 after a comment, so line n is "L<n>".
std::string NumberedList(int count) {
    std::string list = "; numbered lines\r\n";
    for (int i = 1; i <= count; i++)
        list += "L" + std::to_string(i) + "\r\n";
    return list;
}

std::string Shown(const std::vector<std::string>& args) {
    std::string shown;
    for (const auto& a : args)
        shown += "[" + a + "]";
    return shown;
}

CrossScenario WithArgs(const std::vector<std::string>& args) {
    CrossScenario s;
    s.name = Shown(args);
    s.args = args;
    s.list = NumberedList(40);
    s.files["DATA\\STORE.DAT"] = MakeTargetRecord();
    return s;
}

CrossExpect Writes(int line) {
    CrossExpect e;
    e.exitCode = 0;
    e.screen = GoldenScreen("completion");
    e.text = "L" + std::to_string(line);
    return e;
}

// The help screen, the target and the program as they were.
CrossExpect Untouched(int exitCode) {
    CrossExpect e;
    e.exitCode = exitCode;
    e.screen = GoldenScreen("usage");
    e.targetUnchanged = true;
    e.programUnchanged = true;
    return e;
}

} // namespace

CROSS_BUILD_CASES(Argument, AcceptedIndexWritesThatLineAndStoresTheNext) {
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
    std::vector<CrossScenario> s;
    for (const auto& c : cases) {
        s.push_back(WithArgs(c.args));
        s.back().expect = Writes(c.line);
        s.back().then = {{{}, std::nullopt, {}, Writes(c.line + 1)}};
    }
    RunCrossCases(s);
}

CROSS_BUILD_CASES(Argument, RefusedArgumentShowsHelpAndTouchesNothing) {
    std::vector<CrossScenario> s;
    for (const std::vector<std::string>& args : {std::vector<std::string>{"0"},
                                                 {"32767"},
                                                 {"5a"},
                                                 {"word", "12"},
                                                 {"--helpx"},
                                                 {"--version=1"}}) {
        s.push_back(WithArgs(args));
        s.back().expect = Untouched(2);
    }
    RunCrossCases(s);
}

// Help is each system's own: its usage text on Linux and Windows
// (e2e/help_test.cpp, win/scenarios/options_test.cpp), the help screen on DOS
// (dos/help_test.cpp).
CROSS_BUILD_CASES(Argument, VersionTouchesNothingAndEndsWithZero) {
    std::vector<CrossScenario> s = {WithArgs({"--version"})};
    s[0].expect = Untouched(0);
    // The version line alone.
    s[0].expect.screen.reset();
    s[0].expect.output = "rotline 1.0\n";
    // DOS keeps video memory from run to run: a fresh mode shows that nothing is drawn.
    s[0].dosPrep = {"\\PREP.EXE MODE 3"};
    RunCrossCases(s);
}

CROSS_BUILD_CASES(Argument, ATailLongerThanDosKeepsIsRefusedNotCut) {
    // Cut to 126 characters, each of these would read as index 12.
    std::vector<CrossScenario> s;
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{std::string(124, '0') + "123"},
          {std::string(124, '0') + "12", "x"},
          {"3", std::string(200, 'w')}}) {
        s.push_back(WithArgs(args));
        s.back().name = std::to_string(args[0].size()) + " characters first";
        s.back().expect = Untouched(2);
        s.back().expect.outputHas = {"rotline: the arguments are too long"};
        s.back().expect.outputLacks = {"000"}; // no cut argument quoted
    }
    // Exactly as long as a tail may be is taken.
    s.push_back(WithArgs({std::string(124, '0') + "12"}));
    s.back().name = "126 characters";
    s.back().expect = Writes(12);
    for (CrossScenario& tail : s)
        tail.notOnDos = "a DOS command line holds no more than the tail";
    RunCrossCases(s);
}
