// The list file: which line each run takes from it, and the ends it leads to.
#include <gtest/gtest.h>

#include <string>
#include <vector>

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

TEST(List, EachEdgeCaseWritesItsLine) {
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
        {"LF-only line ends make one line", "a\nb\nc\n", {"1"}, "a*b*c*", "a*b*c*"},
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
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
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

TEST(List, MissingListIsAnOpenFailure) {
    Scenario s;
    std::string before = MakeTargetRecord();
    s.WriteTarget(before);
    std::string exe = s.ExeBytes();
    RunResult r = s.Run();
    EXPECT_TRUE(ShowsError(s, r, ListFailure("MsgOpenFail")));
    EXPECT_TRUE(SameBytes(s.Target(), before));
    EXPECT_TRUE(SameBytes(s.ExeBytes(), exe));
}

TEST(List, ListNameIsFoundWithoutRegardToCase) {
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
