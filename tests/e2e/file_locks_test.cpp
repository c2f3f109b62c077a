// Another program's lock on the list: whatever its kind and whatever bytes it
// covers, the run reads the list as any reader on Linux would, and the record
// lock on the target is the only one that can stop a run.
#include <gtest/gtest.h>

#include <string>

#include "scenario.h"
#include "support/lock_holder.h"

TEST(FileLocks, NoLockOnTheListStopsTheRun) {
    struct Case {
        const char* kind;
        const char* type;
        size_t offset, length; // length 0: to the end of the file and beyond
    } cases[] = {
        {"ofd", "read", 0, 0},
        {"classic", "read", 0, 0},
        {"ofd", "write", 0, 0},
        {"classic", "write", 0, 0},
        // Bytes far beyond the line the run needs, as an editor might lock them.
        {"ofd", "write", 4000, 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.kind) + " " + c.type + " at " + std::to_string(c.offset));
        Scenario s;
        s.WriteList("alpha\r\nbeta\r\n" + std::string(5000, ';') + "\r\n");
        s.WriteTarget(MakeTargetRecord());
        LockHolder holder(s.ListPath(), c.kind, c.type, c.offset, c.length);
        ASSERT_TRUE(holder.holding());

        RunResult r = s.RunApart();
        EXPECT_TRUE(ShowsCompletion(s, r)) << r.err;
        EXPECT_EQ(r.exitCode, kExitDone) << r.err;
        EXPECT_EQ(SlotText(s.Target()), "beta");
        RunResult listed = s.Run({"--list"});
        EXPECT_EQ(listed.exitCode, 0) << listed.err;
        EXPECT_EQ(holder.Release(), 0);
    }
}
