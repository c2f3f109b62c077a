// Each failure message that only a failing file operation brings, as the user
// sees it: the operation is made to fail through the test build's fault hook,
// its number taken from a traced run of the same scenario on each build, which
// must number it alike, since one number fails it on both. The fault walk
// (faults/fault_injection_test.cpp) fails every operation of a run in turn;
// here each message is shown once, in a scenario every hosted build runs.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "e2e/catalogue_texts.h"
#include "e2e/list_blocks.h"
#include "support/cross_scenario.h"
#include "support/target_record.h"

namespace {

const std::string kStore = "DATA\\STORE.DAT";
const std::string kNoHook = "ROTLINE.EXE has no fault hook";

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

CrossScenario Laid(const FailureCase& c) {
    CrossScenario s;
    s.name = c.what;
    s.list = c.list;
    s.files[kStore] = MakeTargetRecord();
    s.args = {"2"};
    s.notOnDos = kNoHook;
    return s;
}

// A traced path as DOS writes it: Linux joins RL's directory and the target's
// name with its own "/".
std::string DosSpelled(std::string path) {
    std::replace(path.begin(), path.end(), '/', '\\');
    return path;
}

// The number of the occurrence-th operation of c.kind on c.file in a traced
// run; 0 when there is none.
int NumberOf(const FailureCase& c, const std::vector<TracedOperation>& ops) {
    const std::string opened = c.file == File::kList ? kListFileName : kStore;
    // The handle a file got is the one the operation after its open works on.
    std::string handle;
    for (size_t i = 0; i + 1 < ops.size() && handle.empty(); i++)
        if (ops[i].kind == "open" && DosSpelled(ops[i].what) == opened)
            handle = ops[i + 1].what;
    int seen = 0;
    for (const TracedOperation& op : ops)
        if (op.kind == c.kind &&
            (c.kind == "open" ? DosSpelled(op.what) == opened : op.what == handle) &&
            ++seen == c.occurrence)
            return op.number;
    return 0;
}

} // namespace

CROSS_BUILD_CASES(FileFailures, EachFailingOperationShowsItsMessage) {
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
    // The dry runs, traced: each completes.
    std::vector<CrossScenario> dry;
    for (const FailureCase& c : cases) {
        CrossScenario& s = dry.emplace_back(Laid(c));
        s.traced = true;
        s.expect.exitCode = 0;
    }
    const std::vector<CrossEnds> traced = RunCrossCases(dry);
    ASSERT_EQ(traced.size(), dry.size());

    std::vector<CrossScenario> failing;
    for (size_t i = 0; i < dry.size(); i++) {
        const FailureCase& c = cases[i];
        SCOPED_TRACE(c.what);
        ASSERT_FALSE(traced[i].onLinux.empty());
        const int number = NumberOf(c, traced[i].onLinux[0].trace);
        ASSERT_NE(number, 0) << "no such operation";
        // One number fails the operation on both builds: they number alike.
        for (const BuildEnd& other : traced[i].other)
            EXPECT_EQ(NumberOf(c, other.trace), number) << other.build << " numbers otherwise";
        CrossScenario& s = failing.emplace_back(Laid(c));
        s.env["ROTLINE_FAULT"] = std::to_string(number) + ":" + std::to_string(c.code);
        s.expect.exitCode = 1;
        s.expect.screen = ErrorScreen(c.message);
        const std::string before = s.files[kStore];
        s.expect.target = c.written ? WithSlotText(before, "b") : before;
        s.expect.programUnchanged = true;
    }
    RunCrossCases(failing);
}
