// Another program holding a lock on the target's first record: a lock let go
// of soon is waited for; one held throughout ends the run on the read failure
// and leaves the record, and the run's own index, as they were.
#include <gtest/gtest.h>

#include "e2e/faults/fault_place.h"
#include "support/lock_holder.h"

namespace rotline_faults {
namespace {

struct LockCase {
    const char* name;
    const char* kind; // ofd or classic
    const char* type; // read or write
    size_t offset, length;
    bool blocksTheRecord;
};

const LockCase kCases[] = {
    {"open file description write lock on the record", "ofd", "write", 0, kRecordSize, true},
    {"open file description read lock on the record", "ofd", "read", 0, kRecordSize, true},
    {"classic write lock on the record", "classic", "write", 0, kRecordSize, true},
    {"write lock on the text slot alone", "ofd", "write", kSlotLengthAt, 61, true},
    {"write lock on the record's last byte", "ofd", "write", kRecordSize - 1, 1, true},
    {"write lock on the second record", "ofd", "write", kRecordSize, kTargetTail, false},
};

TEST(RecordLock, AnotherHolderKeepsTheRunOffTheRecord) {
    for (const LockCase& c : kCases) {
        SCOPED_TRACE(c.name);
        FaultPlace place("alpha\r\nbeta\r\n");
        LockHolder holder(place.dir.file(kTargetName), c.kind, c.type, c.offset, c.length);
        ASSERT_TRUE(holder.holding());

        RunResult run = place.Run();
        ScreenDump screen = place.Screen();
        ASSERT_GT(screen.rows, 3);
        if (c.blocksTheRecord) {
            EXPECT_EQ(run.exitCode, 1) << run.out;
            EXPECT_EQ(TrimRight(screen.Row(2)), "Error reading STORE.DAT");
            EXPECT_TRUE(place.Target() == place.OriginalTarget())
                << "slot holds \"" << SlotText(place.Target()) << "\"";
            EXPECT_TRUE(place.ExeBytes() == place.OriginalExe());
        } else {
            EXPECT_EQ(run.exitCode, 0) << run.out;
            EXPECT_EQ(TrimRight(screen.Row(2)), kDoneRow);
            EXPECT_TRUE(place.Target() == WithSlotText(place.OriginalTarget(), "beta"));
        }
        EXPECT_EQ(holder.Release(), 0) << "the helper lost its lock or failed";

        // Once the lock is gone the record is written, with the line the refused run would have.
        RunResult after = place.Run();
        EXPECT_EQ(after.exitCode, 0) << after.out;
        EXPECT_EQ(SlotText(place.Target()), c.blocksTheRecord ? "beta" : "alpha");
    }
}

TEST(RecordLock, ALockLetGoOfSoonIsWaitedFor) {
    FaultPlace place("alpha\r\nbeta\r\n");
    LockHolder holder(place.dir.file(kTargetName), "ofd", "write", 0, kRecordSize);
    ASSERT_TRUE(holder.holding());
    pid_t run = place.Start({{"ROTLINE_FAULT_TRACE", place.TracePath()}});
    // Let go once the run has been refused and asks again (bounded, should it never ask).
    for (int i = 0; i < 20000 && CountOf(place.Trace(), "lock") < 2; i++)
        usleep(1000);
    EXPECT_EQ(holder.Release(), 0);
    EXPECT_EQ(WaitForProgram(run), 0);
    EXPECT_EQ(TrimRight(place.Screen().Row(2)), kDoneRow);
    EXPECT_TRUE(place.Target() == WithSlotText(place.OriginalTarget(), "beta"));
}

} // namespace
} // namespace rotline_faults
