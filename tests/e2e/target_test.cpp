// The target file on Linux alone: RL's name matched as Linux matches it, and
// a record lock of another Linux process. What every build does with the
// target is declared in shared/target_cases.cpp.
#include <gtest/gtest.h>

#include <string>

#include "scenario.h"
#include "support/lock_holder.h"

namespace {

TEST(Target, VariableNameIsMatchedExactly) {
    // The name looked for is upper case; an entry in lower case is another variable.
    Scenario s;
    s.WriteList("line\r\n");
    s.WriteTarget(MakeTargetRecord());
    s.env.erase("RL");
    std::string lower = kTargetVariable;
    for (char& ch : lower)
        ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    s.env[lower] = s.DataDir();
    s.env[kTargetVariable + "X"] = s.DataDir();
    s.env["X" + kTargetVariable] = s.DataDir();
    RunResult r = s.Run();
    EXPECT_TRUE(ShowsError(s, r, MissingVariableMessage()));
}

TEST(Target, RecordLockedByAnotherProgramIsNotOverwritten) {
    Scenario s;
    s.WriteList("line\r\n");
    std::string before = MakeTargetRecord(512, "theirs") + MakeTargetRecord(512, "rec1");
    s.WriteTarget(before);
    std::string exe = s.ExeBytes();
    LockHolder other(s.TargetPath(), "ofd", "write", 1000, 10);
    ASSERT_TRUE(other.holding());
    RunResult r = s.Run();
    EXPECT_TRUE(ShowsError(s, r, TargetFailure("MsgReadFail")));
    EXPECT_TRUE(SameBytes(s.Target(), before));
    EXPECT_TRUE(SameBytes(s.ExeBytes(), exe));
}

// The other program here is a Linux process holding a POSIX lock, which no other
// build's runner can declare; the Windows tests lock a record with a Windows
// program of their own.
TEST(Target, LockOnAnotherRecordDoesNotStandInTheWay) {
    Scenario s;
    s.WriteList("line\r\n");
    std::string before = MakeTargetRecord(512, "theirs") + MakeTargetRecord(512, "rec1");
    s.WriteTarget(before);
    LockHolder other(s.TargetPath(), "ofd", "write", kRecordSize, kRecordSize);
    ASSERT_TRUE(other.holding());
    RunResult r = s.Run();
    ASSERT_TRUE(ShowsCompletion(s, r));
    EXPECT_TRUE(SameBytes(s.Target(), WithSlotText(before, "line")));
}

} // namespace
