// Which line a run takes for a given index, and which index it leaves for the
// next: the program as it ships, where only files and exit codes are looked at.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "scenario.h"

namespace {

std::string NumberedList(int count) {
    std::string list;
    list.reserve(static_cast<size_t>(count) * 8);
    for (int i = 1; i <= count; i++)
        list += "L" + std::to_string(i) + "\r\n";
    return list;
}

// The lines that successive runs write, the first with args, the rest without.
std::vector<std::string> Walk(Scenario& s, const std::vector<std::string>& args, int runs) {
    std::vector<std::string> written;
    for (int i = 0; i < runs; i++) {
        RunResult r = s.Run(i == 0 ? args : std::vector<std::string>{});
        EXPECT_EQ(r.exitCode, kExitDone) << r.out;
        written.push_back(SlotText(s.Target()));
    }
    return written;
}

SHARED_SCENARIO(Rotation, IndexAtBelowAndBeyondTheListLength) {
    struct Case {
        const char* what;
        int lines;
        std::string index;
        std::vector<std::string> written;
    };
    const Case cases[] = {
        {"the last line, then the first", 3, "3", {"L3", "L1", "L2", "L3", "L1"}},
        {"beyond the end: line 1, then 2", 3, "9", {"L1", "L2", "L3"}},
        {"a single line every time", 1, "1", {"L1", "L1", "L1"}},
        {"32766 is the last index: 1 follows", 32766, "32766", {"L32766", "L1", "L2"}},
        {"32766 in a longer list", 32800, "32766", {"L32766", "L1"}},
        {"32765 is followed by 32766", 32800, "32765", {"L32765", "L32766", "L1"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Scenario s(ROTLINE_SHIPPED_BIN);
        s.WriteList(NumberedList(c.lines));
        s.WriteTarget(MakeTargetRecord());
        EXPECT_EQ(Walk(s, {c.index}, static_cast<int>(c.written.size())), c.written);
    }
}

SHARED_SCENARIO(Rotation, UsageEndStoresNothing) {
    // After a refused argument and after a list without a usable line, the next
    // run still starts from the index stored before.
    Scenario s(ROTLINE_SHIPPED_BIN);
    s.WriteList("L1\r\nL2\r\nL3\r\n");
    s.WriteTarget(MakeTargetRecord());
    ASSERT_EQ(s.Run({"3"}).exitCode, kExitDone);
    ASSERT_EQ(s.Run({"0"}).exitCode, kExitUsage);
    s.WriteList(";\r\n");
    ASSERT_EQ(s.Run().exitCode, kExitUsage);
    s.WriteList("L1\r\nL2\r\nL3\r\nL4\r\n");
    ASSERT_EQ(s.Run().exitCode, kExitDone);
    EXPECT_EQ(SlotText(s.Target()), "L4");
}

SHARED_SCENARIO(Rotation, FailureStoresNothing) {
    // A run that ends on an error leaves the index: the next run tries the same line.
    Scenario s;
    s.WriteList("L1\r\nL2\r\nL3\r\n");
    s.WriteTarget(MakeTargetRecord(512));
    ASSERT_EQ(s.Run({"1"}).exitCode, kExitDone);
    s.WriteTarget(MakeTargetRecord(511));
    RunResult r = s.Run();
    ASSERT_TRUE(ShowsError(s, r, OldFormatMessage()));
    s.WriteTarget(MakeTargetRecord(512));
    ASSERT_EQ(s.Run().exitCode, kExitDone);
    EXPECT_EQ(SlotText(s.Target()), "L2");
}

SHARED_SCENARIO(Rotation, AStoredIndexNoRunStoresStartsTheListOver) {
    // 0, -1, 32767 and -32768 as the image's two bytes.
    for (uint16_t stored : {0x0000, 0xFFFF, 0x7FFF, 0x8000}) {
        SCOPED_TRACE(stored);
        Scenario s;
        s.WriteList(NumberedList(5));
        s.WriteTarget(MakeTargetRecord());
        s.PutStoredIndex(stored);
        EXPECT_EQ(Walk(s, {}, 2), (std::vector<std::string>{"L1", "L2"}));
    }
}

} // namespace
