// The list file: which line each run takes from it, and the ends it leads to.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "list_blocks.h"
#include "scenario.h"

namespace {

const std::string kUsage = "<usage>";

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

SHARED_SCENARIO(List, EachEdgeCaseWritesItsLine) {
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
    for (const auto& c : all) {
        SCOPED_TRACE(std::string(c.what) + " (" + std::to_string(c.list.size()) + " bytes)");
        Scenario s;
        s.WriteList(c.list);
        std::string before = MakeTargetRecord(512, "old text here");
        s.WriteTarget(before);
        std::string exe = s.ExeBytes();

        RunResult r = s.Run(c.args);
        if (c.written == kUsage) {
            EXPECT_TRUE(ShowsUsage(s, r));
            EXPECT_TRUE(SameBytes(s.Target(), before));
            EXPECT_TRUE(SameBytes(s.ExeBytes(), exe));
            continue;
        }
        ASSERT_TRUE(ShowsCompletion(s, r));
        EXPECT_TRUE(SameBytes(s.Target(), WithSlotText(before, c.written)));

        r = s.Run();
        ASSERT_TRUE(ShowsCompletion(s, r));
        EXPECT_EQ(SlotText(s.Target()), c.nextWritten);
    }
}

SHARED_SCENARIO(List, MissingListIsAnOpenFailure) {
    Scenario s;
    std::string before = MakeTargetRecord();
    s.WriteTarget(before);
    std::string exe = s.ExeBytes();
    RunResult r = s.Run();
    EXPECT_TRUE(ShowsError(s, r, ListFailure("MsgOpenFail")));
    EXPECT_TRUE(SameBytes(s.Target(), before));
    EXPECT_TRUE(SameBytes(s.ExeBytes(), exe));
}

SHARED_SCENARIO(List, ListNameIsFoundWithoutRegardToCase) {
    Scenario s;
    std::string lower = kListFileName;
    for (char& c : lower)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    WriteWholeFile(s.dir.file(lower), "lower\r\n");
    s.WriteTarget(MakeTargetRecord());
    RunResult r = s.Run();
    ASSERT_TRUE(ShowsCompletion(s, r));
    EXPECT_EQ(SlotText(s.Target()), "lower");
}

} // namespace
