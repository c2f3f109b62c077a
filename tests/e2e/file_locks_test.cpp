// Another program's lock on the list: a reader's shared lock keeps no reader
// out, as DOS, which knows only exclusive locks, would never have been asked
// to; a writer's exclusive lock stops the run at the end-of-list test with a
// run-time error, whose line on standard error names the file, its full path
// and the reason.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "scenario.h"
#include "support/lock_holder.h"

TEST(FileLocks, OnlyAWritersLockOnTheListStopsTheRun) {
    struct Case {
        const char* kind;
        const char* type;
        bool stops;
    } cases[] = {
        {"ofd", "read", false},
        {"classic", "read", false},
        {"ofd", "write", true},
        {"classic", "write", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.kind) + " " + c.type);
        Scenario s;
        s.WriteList("alpha\r\nbeta\r\n");
        s.WriteTarget(MakeTargetRecord());
        LockHolder holder(s.ListPath(), c.kind, c.type, 0, 0);
        ASSERT_TRUE(holder.holding());

        RunResult r = s.RunApart();
        if (!c.stops) {
            EXPECT_TRUE(ShowsCompletion(s, r)) << r.err;
            EXPECT_EQ(SlotText(s.Target()), "beta");
        } else {
            EXPECT_EQ(r.exitCode, 33) << r.err;
            EXPECT_EQ(SlotText(s.Target()), "OLD");
            const std::string head = "rotline: Runtime error 033 at ";
            const std::string tail =
                ": cannot read " + s.ListPath() + ": it is locked by another program\n";
            EXPECT_EQ(r.err.rfind(head, 0), 0u) << r.err;
            ASSERT_EQ(r.err.size(), head.size() + 9 + tail.size()) << r.err;
            EXPECT_EQ(r.err.substr(head.size() + 9), tail);
            // The screen's report stays as it is.
            EXPECT_NE(r.out.find("Runtime error 033 at " + r.err.substr(head.size(), 9) + ".\n"),
                      std::string::npos)
                << r.out;
        }
        EXPECT_EQ(holder.Release(), 0);
    }
}
