// --next and --list on every build: what they show is what a run does. Each
// --next is followed by the run it foretells, whose text field must hold its
// text; --next itself writes nothing, and neither does --list.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "e2e/list_blocks.h"
#include "support/cross_scenario.h"
#include "support/golden.h"
#include "support/target_record.h"

namespace {

const std::string kStore = "DATA\\STORE.DAT";
const std::string kBefore = MakeTargetRecord(512, "old text here");

// Every kind of line a list may hold, in lines ended by `end`: usable 1 alpha,
// 2 "beta*x" (a TAB), 3 sixty y of 75, 4 "gamma" (trailing blanks), 5 "*ctl";
// the comment, the empty and the blank-led lines skipped, nothing read after
// the Ctrl-Z.
std::string EveryKind(const std::string& end) {
    return "alpha" + end + ";comment" + end + end + " indented" + end + "beta\tx" + end +
           std::string(75, 'y') + end + "gamma  " + end + "\x01" + "ctl" + end + "\x1a" + "after" +
           end;
}
const std::string kEveryKindShown[] = {"alpha", "beta*x", std::string(60, 'y'), "gamma", "*ctl"};

// The ends of a build's own lines: CR LF on DOS, LF on Linux and Windows.
std::string WithoutLineEnd(std::string line) {
    if (!line.empty() && line.back() == '\n')
        line.pop_back();
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    return line;
}

struct NextCase {
    std::string what;
    std::string list;
    std::optional<int16_t> stored; // none: as built, 2
    std::vector<std::string> args; // after --next, and for the run after it
    int number;                    // the line --next names
    std::string text;              // and its text
};

CrossScenario NextThenRun(const NextCase& c) {
    CrossScenario s;
    s.name = c.what;
    s.list = c.list;
    s.index = c.stored;
    s.files[kStore] = kBefore;
    s.args = {"--next"};
    s.args.insert(s.args.end(), c.args.begin(), c.args.end());
    // DOS keeps video memory from run to run: a fresh mode shows that nothing is drawn.
    s.dosPrep = {"\\PREP.EXE MODE 3"};
    s.expect.exitCode = 0;
    s.expect.targetUnchanged = true;
    s.expect.programUnchanged = true;
    s.expect.output = std::to_string(c.number) + "\t" + c.text + "\n";
    CrossRun& run = s.then.emplace_back();
    run.args = c.args;
    run.expect.exitCode = 0;
    run.expect.screen = GoldenScreen("completion");
    run.expect.text = c.text;
    return s;
}

// On each build: --next named the line the run after it wrote, and left the
// stored index as it was.
void ExpectEachNextForetoldItsRun(const std::vector<CrossScenario>& scenarios,
                                  const std::vector<CrossEnds>& ends, int builtIndex) {
    ASSERT_EQ(ends.size(), scenarios.size());
    for (size_t i = 0; i < ends.size(); i++) {
        SCOPED_TRACE(scenarios[i].name);
        for (const std::vector<BuildEnd>* build : {&ends[i].onLinux, &ends[i].other}) {
            if (build->size() != 2)
                continue;
            const BuildEnd& next = (*build)[0];
            const BuildEnd& run = (*build)[1];
            SCOPED_TRACE(next.build);
            std::string shown = WithoutLineEnd(next.output);
            size_t tab = shown.find('\t');
            ASSERT_NE(tab, std::string::npos) << next.output;
            std::optional<std::string> written = run.File(kStore);
            ASSERT_TRUE(written.has_value());
            EXPECT_EQ(shown.substr(tab + 1), SlotText(*written));
            EXPECT_EQ(next.storedIndex, scenarios[i].index.value_or(builtIndex));
            if (next.build == "DOS") {
                EXPECT_EQ(next.output, shown + "\r\n");
            }
        }
    }
}

std::string Listed(const std::vector<std::string>& texts, int marked, int stored) {
    std::string out;
    for (size_t n = 1; n <= texts.size(); n++)
        out += (static_cast<int>(n) == marked ? ">" : " ") + std::to_string(n) + "\t" +
               texts[n - 1] + "\n";
    return out + std::to_string(texts.size()) +
           (texts.size() == 1 ? " usable line" : " usable lines") + ", stored index " +
           std::to_string(stored) + "\n";
}

CrossScenario ListOnly(const std::string& name, const std::string& list,
                       const std::vector<std::string>& args) {
    CrossScenario s;
    s.name = name;
    s.list = list;
    s.files[kStore] = kBefore;
    s.args = args;
    s.dosPrep = {"\\PREP.EXE MODE 3"};
    s.expect.exitCode = 0;
    s.expect.targetUnchanged = true;
    s.expect.programUnchanged = true;
    return s;
}

// The DOS build's output is not compared with the others': its lines end in CR LF.
void ExpectDosOutput(const std::vector<CrossScenario>& scenarios,
                     const std::vector<CrossEnds>& ends) {
    for (size_t i = 0; i < ends.size() && i < scenarios.size(); i++) {
        if (ends[i].other.empty() || ends[i].other[0].build != "DOS" || !scenarios[i].expect.output)
            continue;
        std::string dos;
        for (char c : *scenarios[i].expect.output)
            dos += c == '\n' ? std::string("\r\n") : std::string(1, c);
        EXPECT_EQ(ends[i].other[0].output, dos) << scenarios[i].name;
    }
}

} // namespace

CROSS_BUILD_CASES(View, NextNamesTheLineTheRunAfterItWrites) {
    const std::string crlf = EveryKind("\r\n"), lf = EveryKind("\n");
    const std::string mixed = ";c\rone\n\n two\r\nthree\n\rfour";
    const std::string* y60 = &kEveryKindShown[2];
    std::vector<NextCase> cases = {
        {"CR LF, as built", crlf, std::nullopt, {}, 2, "beta*x"},
        {"CR LF, stored 1", crlf, 1, {}, 1, "alpha"},
        {"CR LF, stored at the end", crlf, 5, {}, 5, "*ctl"},
        {"CR LF, stored past the end", crlf, 6, {}, 1, "alpha"},
        {"CR LF, stored 0, taken as 1", crlf, 0, {}, 1, "alpha"},
        {"CR LF, index 3", crlf, 5, {"3"}, 3, *y60},
        {"CR LF, index $4", crlf, 1, {"$4"}, 4, "gamma"},
        {"CR LF, index past the end", crlf, 2, {"9"}, 1, "alpha"},
        {"LF, stored 4", lf, 4, {}, 4, "gamma"},
        {"LF, stored past the end", lf, 32766, {}, 1, "alpha"},
        {"LF, index 5", lf, 2, {"5"}, 5, "*ctl"},
        {"CR, LF and LF CR mixed, stored 3", mixed, 3, {}, 3, "four"},
        {"CR, LF and LF CR mixed, index 2", mixed, 1, {"2"}, 2, "three"},
    };
    // A CR LF split across a block's end is one line end, on each build's block.
    for (size_t block : {kDosListBlock, kHostedListBlock}) {
        const std::string list = std::string(block - 1, 'x') + "\r\n;skipped\r\n\r\nsecond\r\n";
        const std::string what = "CR LF across the end of a block of " + std::to_string(block);
        cases.push_back({what, list, 2, {}, 2, "second"});
        cases.push_back({what + ", index 3", list, 2, {"3"}, 1, std::string(60, 'x')});
    }
    std::vector<CrossScenario> s;
    for (const NextCase& c : cases)
        s.push_back(NextThenRun(c));
    std::vector<CrossEnds> ends = RunCrossCases(s);
    ExpectEachNextForetoldItsRun(s, ends, 2);
    ExpectDosOutput(s, ends);
}

CROSS_BUILD_CASES(View, ListShowsEveryUsableLineAsARunTakesIt) {
    const std::vector<std::string> shown(std::begin(kEveryKindShown), std::end(kEveryKindShown));
    std::vector<CrossScenario> s = {
        ListOnly("as built", EveryKind("\r\n"), {"--list"}),
        ListOnly("stored past the end", EveryKind("\n"), {"--list"}),
        ListOnly("index 4", EveryKind("\r\n"), {"--list", "4"}),
        ListOnly("one usable line", ";only\r\nthe one\r\n", {"--list"}),
    };
    s.push_back(ListOnly("stored 0", EveryKind("\r\n"), {"--list"}));
    s[1].index = 9;
    s[4].index = 0;
    s[0].expect.output = Listed(shown, 2, 2);
    // Past the end the run writes the first line; the index stays as stored.
    s[1].expect.output = Listed(shown, 1, 9);
    // An index no run stores is taken as 1, and shown so.
    s[4].expect.output = Listed(shown, 1, 1);
    s[2].expect.output = Listed(shown, 4, 2);
    s[3].expect.output = Listed({"the one"}, 1, 2);
    // The literal form, once, as a user reads it.
    EXPECT_EQ(*s[0].expect.output, " 1\talpha\n"
                                   ">2\tbeta*x\n"
                                   " 3\t" +
                                       std::string(60, 'y') +
                                       "\n"
                                       " 4\tgamma\n"
                                       " 5\t*ctl\n"
                                       "5 usable lines, stored index 2\n");
    ExpectDosOutput(s, RunCrossCases(s));
}

CROSS_BUILD_CASES(View, ViewsNeedNoTargetAndFailAsARunFails) {
    const std::string list = "one\r\ntwo\r\n";
    std::vector<CrossScenario> s;
    // RL unset, the target absent: neither is looked at.
    for (const char* view : {"--next", "--list"}) {
        s.push_back(ListOnly(std::string(view) + " without RL", list, {view}));
        s.back().targetDir.reset();
        s.back().files.clear();
    }
    s[0].expect.output = "2\ttwo\n";
    s[1].expect.output = " 1\tone\n>2\ttwo\n2 usable lines, stored index 2\n";
    // No usable line, or an argument that is not an index, or words after the
    // index: the help screen, exit 2 and the line a run writes.
    struct Refused {
        std::string list;
        std::vector<std::string> args;
        const char* line;
    };
    const Refused refused[] = {
        {";only\r\n comments\r\n\r\n", {"--next"}, "rotline: no usable line in "},
        {"\x1a"
         "after\r\n",
         {"--list"},
         "rotline: no usable line in "},
        {list, {"--next", "0"}, "rotline: invalid argument '0'"},
        {list, {"--list", "x"}, "rotline: invalid argument 'x'"},
        {list, {"--next", "1", "2"}, "rotline: invalid argument '2'"},
        {list, {"--list", "--next"}, "rotline: invalid argument '--next'"},
    };
    for (const Refused& r : refused) {
        s.push_back(ListOnly("refused", r.list, r.args));
        s.back().name = r.args[0] + " refused: " + r.line;
        s.back().expect.exitCode = 2;
        s.back().expect.screen = GoldenScreen("usage");
        s.back().expect.outputHas = {r.line};
    }
    // No list: the run's open failure.
    s.push_back(ListOnly("--next without a list", "", {"--next"}));
    s.back().list.reset();
    s.back().expect.exitCode = 1;
    s.back().expect.outputHas = {"rotline: cannot open "};
    ExpectDosOutput(s, RunCrossCases(s));
}

CROSS_BUILD_CASES(View, ListNumbersPastTheHighestIndex) {
    // More usable lines than an index reaches: all of them listed, numbered on.
    std::string list;
    for (int n = 1; n <= 40000; n++)
        list += (n % 1000 == 0 ? ";c\r\n" : "") + std::to_string(n) + "\r\n";
    CrossScenario s = ListOnly("40,000 lines", list, {"--list", "32766"});
    s.index = 40;
    std::vector<CrossEnds> ends = RunCrossCases({s});
    ASSERT_EQ(ends.size(), 1u);
    for (const std::vector<BuildEnd>* build : {&ends[0].onLinux, &ends[0].other}) {
        if (build->empty())
            continue;
        std::string out = (*build)[0].output;
        SCOPED_TRACE((*build)[0].build);
        const std::string end = (*build)[0].build == "DOS" ? "\r\n" : "\n";
        EXPECT_NE(
            out.find(end + " 32765\t32765" + end + ">32766\t32766" + end + " 32767\t32767" + end),
            std::string::npos);
        const std::string last =
            " 40000\t40000" + end + "40000 usable lines, stored index 40" + end;
        EXPECT_EQ(out.size() >= last.size() ? out.substr(out.size() - last.size()) : out, last);
        EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 40001);
    }
}
