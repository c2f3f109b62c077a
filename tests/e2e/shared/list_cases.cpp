// The list file on every build: which line each run takes from it, and the
// ends it leads to.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "e2e/catalogue_texts.h"
#include "e2e/list_blocks.h"
#include "support/cross_scenario.h"
#include "support/golden.h"
#include "support/target_record.h"

namespace {

const std::string kUsage = "<usage>";
const std::string kStore = "DATA\\STORE.DAT";

struct ListCase {
    const char* what;
    std::string list;
    std::vector<std::string> args;
    // The text field afterwards, or kUsage for the help screen.
    std::string written;
    // What the next run without an argument writes: the index stored shows there.
    std::string nextWritten;
};

// Lines "L1", "L2", ... ended by `end`, as many as keep the list below `size`
// bytes, then a line of x that fills it up to `size`, its end in `joint`.
std::string NumberedLines(size_t size, const std::string& end, const std::string& joint) {
    std::string list;
    for (int n = 1;; n++) {
        std::string line = "L" + std::to_string(n) + end;
        if (list.size() + line.size() + 1 > size)
            return list + std::string(size - list.size(), 'x') + joint;
        list += line;
    }
}

CrossScenario Declared(const ListCase& c) {
    CrossScenario s;
    s.name = std::string(c.what) + " (" + std::to_string(c.list.size()) + " bytes)";
    s.list = c.list;
    const std::string before = MakeTargetRecord(512, "old text here");
    s.files[kStore] = before;
    s.args = c.args;
    if (c.written == kUsage) {
        s.expect.exitCode = 2;
        s.expect.screen = GoldenScreen("usage");
        s.expect.targetUnchanged = true;
        s.expect.programUnchanged = true;
        return s;
    }
    s.expect.exitCode = 0;
    s.expect.screen = GoldenScreen("completion");
    s.expect.target = WithSlotText(before, c.written);
    CrossExpect& next = s.then.emplace_back().expect;
    next.exitCode = 0;
    next.screen = GoldenScreen("completion");
    next.text = c.nextWritten;
    return s;
}

} // namespace

CROSS_BUILD_CASES(List, EachEdgeCaseWritesItsLine) {
    const std::string x60(60, 'x');
    const std::string comments = "alpha\r\n;comment\r\n\r\n indented\r\nbeta\r\n";
    const ListCase cases[] = {
        {"comment, empty and indented lines skipped", comments, {"2"}, "beta", "alpha"},
        {"first usable line with index 1", comments, {"1"}, "alpha", "beta"},
        {"index beyond the list wraps to line 1", comments, {"3"}, "alpha", "beta"},
        {"a line starting with a tab counts",
         ";c\r\n\tTabbed\r\nnext\r\n",
         {"1"},
         "*Tabbed",
         "next"},
        {"75 characters: the first 60, the rest is no line",
         x60 + "yyyyyyyyyyyyyyy\r\nsecond\r\n",
         {"2"},
         "second",
         x60},
        {"75 characters written cut to 60",
         x60 + "yyyyyyyyyyyyyyy\r\nsecond\r\n",
         {"1"},
         x60,
         "second"},
        {"Ctrl-Z mid-line ends the data", "one\r\ntw\x1ao\r\nthree\r\n", {"2"}, "tw", "one"},
        {"nothing after Ctrl-Z is read", "one\r\ntw\x1ao\r\nthree\r\n", {"3"}, "one", "tw"},
        {"LF ends a line", "a\nb\nc\n", {"3"}, "c", "a"},
        {"LF lines, comments and empty ones skipped",
         ";x\n\n y\nalpha\nbeta",
         {"2"},
         "beta",
         "alpha"},
        {"CR, LF, CR LF and LF CR mixed",
         "one\rtwo\nthree\r\n;four\n\nfive\n\rsix",
         {"5"},
         "six",
         "one"},
        {"last line without a line end counts", "one\r\ntwo", {"2"}, "two", "one"},
        {"CR alone ends a line", "one\rtwo\rthree", {"3"}, "three", "one"},
        {"trailing blanks are not stored", "padded   \r\n", {}, "padded", "padded"},
        {"empty list", "", {}, kUsage, kUsage},
        {"only a Ctrl-Z",
         "\x1a"
         "alpha\r\n",
         {},
         kUsage,
         kUsage},
        {"only comments and blank lines", ";one\r\n two\r\n\r\n;\r\n \r\n", {"1"}, kUsage, kUsage},
    };
    std::vector<ListCase> all(std::begin(cases), std::end(cases));
    // The line ends split across a block's end, for each build's block: the
    // DOS build's fall inside the hosted build's first block.
    for (size_t block : {kDosListBlock, kHostedListBlock}) {
        const std::string before(block - 1, 'x'), full(block, 'x');
        const std::string lines = NumberedLines(block - 1, "\n", "");
        const auto numbered = std::count(lines.begin(), lines.end(), '\n');
        std::vector<ListCase> split = {
            {"CR LF split across the first block's end: one line end",
             before + "\r\n;skipped\r\nsecond\r\n",
             {"2"},
             "second",
             x60},
            {"LF CR across the first block's end: two line ends",
             before + "\n\r;skipped\nsecond\n",
             {"2"},
             "second",
             x60},
            {"LF first in the second block", full + "\n;skipped\nsecond", {"2"}, "second", x60},
            // Numbered LF lines to the block's end, the last line's CR at it.
            {"LF lines with a CR LF split across a block's end",
             NumberedLines(block - 1, "\n", "\r\nbeyond\n"),
             {std::to_string(numbered + 2)}, // the numbered lines, the x line, then this one
             "beyond",
             "L1"},
        };
        all.insert(all.end(), split.begin(), split.end());
    }
    std::vector<CrossScenario> s;
    for (const ListCase& c : all)
        s.push_back(Declared(c));
    RunCrossCases(s);
}

CROSS_BUILD_CASES(List, MissingListIsAnOpenFailure) {
    CrossScenario s;
    s.name = "no list";
    s.files[kStore] = MakeTargetRecord();
    s.expect.exitCode = 1;
    s.expect.screen = ErrorScreen(ListFailure("MsgOpenFail"));
    s.expect.targetUnchanged = true;
    s.expect.programUnchanged = true;
    RunCrossCases({s});
}

CROSS_BUILD_CASES(List, ListNameIsFoundWithoutRegardToCase) {
    CrossScenario s;
    s.name = "rotline.lst";
    std::string lower = kListFileName;
    for (char& c : lower)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    s.files[lower] = "lower\r\n";
    s.files[kStore] = MakeTargetRecord();
    s.expect.exitCode = 0;
    s.expect.screen = GoldenScreen("completion");
    s.expect.text = "lower";
    RunCrossCases({s});
}
