// Each failure message that only a failing file operation brings, as the user
// sees it: the operation is made to fail through the test build's fault hook,
// its number taken from a traced run of the same scenario, so that each build
// is failed where its own numbering puts the operation. The fault walk
// (faults/fault_injection_test.cpp) fails every operation of a run in turn;
// here each message is shown once, in a scenario every build runs.
#include <gtest/gtest.h>

#include <string>

#include "list_blocks.h"
#include "scenario.h"
#include "support/fault_trace.h"

namespace {

enum class File { kList, kTarget };

struct FailureCase {
    const char* what;
    std::string list;
    File file;
    std::string kind;
    int occurrence; // the how-manieth operation of that kind on that file
    int code;
    std::string message;
    bool written; // whether the target's slot holds "b" afterwards
};

// The number of the occurrence-th operation of c.kind on c.file in a run of s
// that completes; the run's target and program are thrown away with it.
int NumberOf(const FailureCase& c, Scenario& s) {
    s.env["ROTLINE_FAULT_TRACE"] = s.dir.file("trace");
    RunResult done = s.Run({"2"});
    EXPECT_EQ(done.exitCode, kExitDone) << done.out;
    std::vector<TracedOperation> ops = ReadFaultTrace(s.dir.file("trace"));
    const std::string opened =
        c.file == File::kList ? kListFileName : s.DataDir() + "\\" + kTargetFileName;
    // The handle a file got is the one the operation after its open works on.
    std::string handle;
    for (size_t i = 0; i + 1 < ops.size() && handle.empty(); i++)
        if (ops[i].kind == "open" && ops[i].what == opened)
            handle = ops[i + 1].what;
    int seen = 0;
    for (const TracedOperation& op : ops)
        if (op.kind == c.kind && op.what == (c.kind == "open" ? opened : handle) &&
            ++seen == c.occurrence)
            return op.number;
    return 0;
}

SHARED_SCENARIO(FileFailures, EachFailingOperationShowsItsMessage) {
    const std::string kTwo = "a\r\nb\r\n";
    const FailureCase cases[] = {
        // A first line longer than a block: the second read is inside it.
        {"a list read inside a line", std::string(kHostedListBlock + 72, 'x') + "\r\nb\r\n",
         File::kList, "read", 2, 30, ListFailure("MsgReadFail"), false},
        {"list close after the line was written", kTwo, File::kList, "close", 1, 6,
         ListFailure("MsgCloseFail"), true},
        {"lock refused: access denied", kTwo, File::kTarget, "lock", 1, 5,
         TargetFailure("MsgReadFail"), false},
        // Only a refused lock is waited for, never a refused transfer.
        {"record read refused: another holder's lock", kTwo, File::kTarget, "read", 1, 33,
         TargetFailure("MsgReadFail"), false},
        {"move back to record 0", kTwo, File::kTarget, "seek", 1, 25, TargetFailure("MsgOpenFail"),
         false},
        {"record write", kTwo, File::kTarget, "write", 1, 29, TargetFailure("MsgWriteFail"), false},
        {"target close", kTwo, File::kTarget, "close", 1, 6, TargetFailure("MsgCloseFail"), true},
    };
    for (const FailureCase& c : cases) {
        SCOPED_TRACE(c.what);
        int number = 0;
        {
            Scenario dry;
            dry.WriteList(c.list);
            dry.WriteTarget(MakeTargetRecord());
            number = NumberOf(c, dry);
        }
        ASSERT_NE(number, 0) << "no such operation";

        Scenario s;
        s.WriteList(c.list);
        const std::string before = MakeTargetRecord();
        s.WriteTarget(before);
        const std::string program = s.ExeBytes();
        s.env["ROTLINE_FAULT"] = std::to_string(number) + ":" + std::to_string(c.code);
        RunResult r = s.Run({"2"});
        EXPECT_TRUE(ShowsError(s, r, c.message));
        EXPECT_TRUE(SameBytes(s.Target(), c.written ? WithSlotText(before, "b") : before));
        EXPECT_TRUE(SameBytes(s.ExeBytes(), program));
    }
}

} // namespace
