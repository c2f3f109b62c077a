// The argument, list and target cases of the rotation, declared once and run
// through the Linux build alone in the end-to-end tests, and beside another
// build: ROTLINE.EXE under DOSBox in the DOS tests, rotline.exe under Wine in
// the Wine tests. Both builds end alike, byte for byte, and as each case calls for.
#include <gtest/gtest.h>

#include "support/cross_scenario.h"
#include "support/run_place.h"
#include "support/target_record.h"

namespace {

// The builders below plant the target file under this key and RunTable looks it up again by it, so
// both need the same spelling.
const std::string kStore = "DATA\\STORE.DAT";

// Six lines of which three count: a line that is empty, begins with a semicolon or begins with a
// blank has no number. Index 2 therefore gives "two", index 3 "three", and 4 or more starts over
// at "one".
std::string ThreeLines() {
    return DosLines({"one", ";comment", "", " blank-led", "two", "three"});
}

// Only the arguments vary. The index field stays unset, so the program carries its built-in index
// 2, which decides when no number is given.
CrossScenario WithArgs(const std::string& name, std::vector<std::string> args) {
    CrossScenario s;
    s.name = name;
    s.args = std::move(args);
    s.list = ThreeLines();
    s.files[kStore] = MakeTargetRecord(512, "old text here");
    return s;
}

// Only the list varies. The argument 1 takes the place of the stored index, so the first line that
// counts is expected unless a case changes the argument afterwards.
CrossScenario WithList(const std::string& name, const std::string& list) {
    CrossScenario s;
    s.name = name;
    s.args = {"1"};
    s.list = list;
    s.files[kStore] = MakeTargetRecord(512, "old text here");
    return s;
}

// Only the folder variable and the files vary. The first line, alpha with two blanks, a tab and a
// blank behind it, is expected in the text field as "alpha  *": the tab becomes a star, the blank
// after it is gone and those before it stay.
CrossScenario WithTarget(const std::string& name, std::optional<std::string> dir,
                         std::map<std::string, std::string> files) {
    CrossScenario s;
    s.name = name;
    s.list = DosLines({"alpha  \t ", "beta"});
    s.args = {"1"};
    s.targetDir = std::move(dir);
    s.files = std::move(files);
    return s;
}

// What a case must end with, whatever the other build does.
struct Expected {
    // 0 is a finished run or a request for help, 1 a missing list or a target that could not be
    // used, 2 a refused argument or a list without a line that counts.
    int exitCode;
    std::optional<std::string> text; // of STORE.DAT's text field; none: file unchanged
    int16_t storedIndex;
};

// Pairs scenario and expectation by position, so a case added to one table needs its row at the
// same place in the other. Unequal lengths stop the test before anything is run.
void RunTable(const std::vector<CrossScenario>& scenarios, const std::vector<Expected>& expected) {
    ASSERT_EQ(scenarios.size(), expected.size());
    std::vector<CrossEnds> ends = RunCrossCases(scenarios);
    for (size_t i = 0; i < scenarios.size() && i < ends.size(); i++) {
        SCOPED_TRACE("scenario: " + scenarios[i].name);
        std::vector<const BuildEnd*> each;
        // An empty list means that the build did not take part and is passed over; from a filled
        // one the last end is judged.
        for (const std::vector<BuildEnd>* build : {&ends[i].onLinux, &ends[i].other})
            if (!build->empty())
                each.push_back(&build->back());
        for (const BuildEnd* end : each) {
            SCOPED_TRACE(end->build);
            EXPECT_EQ(end->exitCode, expected[i].exitCode);
            // Pointers are compared to tell the builds apart: the Linux end is exempt, and so is
            // the other build where its runner shows the screen on standard output.
            if (end != &ends[i].onLinux.back() && !kCrossRunner.shown.screenOnOutput) {
                EXPECT_EQ(end->output, "") << end->build << " writes nothing on standard output";
            }
            EXPECT_EQ(end->storedIndex, expected[i].storedIndex);
            auto before = scenarios[i].files.find(kStore);
            std::optional<std::string> after = end->File(kStore);
            if (expected[i].text) {
                ASSERT_TRUE(after);
                EXPECT_EQ(SlotText(*after), *expected[i].text);
            } else if (before != scenarios[i].files.end()) {
                ASSERT_TRUE(after);
                EXPECT_TRUE(*after == before->second) << "the target file changed";
            }
        }
    }
}

} // namespace

CROSS_BUILD_CASES(Cases, ArgumentsGiveTheSameEndsAsOnLinux) {
    std::vector<CrossScenario> s = {
        WithArgs("no argument", {}),
        WithArgs("1", {"1"}),
        WithArgs("32766", {"32766"}),
        WithArgs("+7", {"+7"}),
        WithArgs("0007", {"0007"}),
        WithArgs("$1F", {"$1F"}),
        WithArgs("$2", {"$2"}),
        WithArgs("0", {"0"}),
        WithArgs("32767", {"32767"}),
        WithArgs("-3", {"-3"}),
        WithArgs("70000", {"70000"}),
        WithArgs("$7FFF", {"$7FFF"}),
        WithArgs("5a", {"5a"}),
        WithArgs("lone $", {"$"}),
        WithArgs("/5", {"/5"}),
        WithArgs("3 then a word", {"3", "word"}),
        WithArgs("a word then 3", {"word", "3"}),
        WithArgs("tab before", {"\t3"}),
        WithArgs("tab between", {"3\tword"}),
    };
    // Values no run stores, as a damaged image holds them: the list starts over.
    for (int16_t stored : {0, -1, 32767, -32768}) {
        s.push_back(WithArgs("stored index " + std::to_string(stored), {}));
        s.back().index = stored;
    }
    const Expected usage = {2, std::nullopt, 2};
    RunTable(s, {
                    {0, "two", 3},                // the built-in index 2
                    {0, "one", 2}, {0, "one", 2}, // fewer lines: the first, and 2 stored
                    {0, "one", 2},                // 7 > 3 lines
                    {0, "one", 2}, {0, "one", 2},   {0, "two", 3}, usage,           usage,
                    usage,         usage,           usage,         usage,           usage,
                    usage,         {0, "three", 4}, usage,         {0, "three", 4}, {0, "three", 4},
                    {0, "one", 2}, {0, "one", 2},   {0, "one", 2}, {0, "one", 2},
                });
}

CROSS_BUILD_CASES(Cases, ListsGiveTheSameEndsAsOnLinux) {
    std::string seventyFive;
    for (int i = 0; i < 75; i++)
        seventyFive += static_cast<char>('A' + i % 26);
    std::vector<CrossScenario> s = {
        WithList("comments and blanks", DosLines({";x", "", " y", "alpha", "beta"})),
        WithList("a tab-led line counts", DosLines({"\tfirst", "second"})),
        WithList("75 characters", DosLines({seventyFive, "next"})),
        WithList("Ctrl-Z mid-line", "car\x1Ahidden\r\nmore\r\n"),
        WithList("LF line ends", "one\ntwo\nthree\n"),
        WithList("no final line end", DosLines({";c"}) + "last"),
        WithList("empty list", ""),
        WithList("only comments", DosLines({";a", " b", ""})),
        WithList("bytes of every kind", std::string("\x00\xFF\x01 z\r\n", 7)),
        // Notepad's UTF-8 byte-order mark is no part of the comment it precedes.
        WithList("a byte-order mark, then a comment", "\xEF\xBB\xBF;note\r\nalpha\r\n"),
        WithList("a byte-order mark alone", "\xEF\xBB\xBF"),
    };
    s.push_back(WithList("no list at all", ""));
    s.back().list.reset();
    s.push_back(
        WithList("index 2 of comments and blanks", DosLines({"alpha", ";c", "", " d", "beta"})));
    s.back().args = {"2"};
    s.push_back(WithList("index past the end wraps", DosLines({"alpha", "beta"})));
    s.back().args = {"3"};
    s.push_back(
        WithList("CR, LF, CR LF and LF CR mixed", "one\rtwo\nthree\r\n;four\n\nfive\n\rsix"));
    s.back().args = {"5"};
    // A CR at the end of the first 128-byte block and its LF first in the next,
    // then an LF ending that block and a CR first in the third.
    s.push_back(WithList("line ends split across blocks",
                         std::string(127, 'a') + "\r\n;c\n" + std::string(123, 'b') + "\n\rlast"));
    s.back().args = {"3"};
    s.push_back(WithList("LF lines, the index among them", "one\n;c\n\ntwo\nthree\nfour"));
    s.back().args = {"3"};
    std::vector<std::string> many;
    for (int i = 1; i <= 32766; i++)
        many.push_back("L" + std::to_string(i));
    s.push_back(WithList("stored index 32766 of 32766 lines", DosLines(many)));
    s.back().args = {};
    s.back().index = 32766;
    const Expected untouched = {2, std::nullopt, 2};
    RunTable(s, {
                    {0, "alpha", 2},
                    {0, "*first", 2},
                    {0, seventyFive.substr(0, 60), 2},
                    {0, "car", 2},
                    {0, "one", 2},
                    {0, "last", 2},
                    untouched,
                    untouched,
                    {0, std::string("*\xFF* z", 5), 2}, // NUL and 01h become "*"
                    {0, "alpha", 2},
                    untouched,
                    {1, std::nullopt, 2},
                    {0, "beta", 3},
                    {0, "alpha", 2},
                    {0, "six", 6},
                    {0, "last", 4},
                    {0, "three", 4},
                    {0, "L32766", 1},
                });
}

CROSS_BUILD_CASES(Cases, TargetsGiveTheSameEndsAsOnLinux) {
    // The new text of 8 characters replaces one of 15, so remains of the old text would show in
    // the field.
    std::string twoRecords =
        MakeTargetRecord(512, "fifteen chars!!") + std::string(kRecordSize, 'x') + "tail";
    // Versions 512 and 65535 are accepted and 511 is refused; 65535 shows that the word is taken
    // as unsigned, since as a signed number it would be -1.
    std::vector<CrossScenario> s = {
        WithTarget("variable absent", std::nullopt, {{kStore, MakeTargetRecord(512, "keep")}}),
        WithTarget("variable names a missing folder", "NOWHERE",
                   {{kStore, MakeTargetRecord(512, "keep")}}),
        WithTarget("trailing backslash", "DATA\\", {{kStore, MakeTargetRecord(512, "keep")}}),
        WithTarget("version 511", "DATA", {{kStore, MakeTargetRecord(511, "keep")}}),
        WithTarget("version 512", "DATA", {{kStore, MakeTargetRecord(512, "keep")}}),
        WithTarget("version 65535", "DATA", {{kStore, MakeTargetRecord(65535, "keep")}}),
        WithTarget("6,330 bytes", "DATA",
                   {{kStore, MakeTargetRecord(512, "keep").substr(0, 6330)}}),
        WithTarget("several records, shorter new text", "DATA", {{kStore, twoRecords}}),
        WithTarget("no target file", "DATA", {{"DATA\\OTHER.DAT", "x"}}),
        // 80 characters with the file's name: more than DOS takes, refused whole.
        WithTarget("a path of 80 characters", std::string(70, 'A'),
                   {{kStore, MakeTargetRecord(512, "keep")}}),
    };
    const Expected failed = {1, std::nullopt, 2};
    RunTable(s, {
                    failed,
                    failed,
                    {0, "alpha  *", 2},
                    failed,
                    {0, "alpha  *", 2},
                    {0, "alpha  *", 2},
                    failed,
                    {0, "alpha  *", 2},
                    failed,
                    failed,
                });
}
