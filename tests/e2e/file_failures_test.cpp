// A file operation that fails where no real file would make it fail: each is
// made to fail through the test build's fault hook, one at a time.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "scenario.h"

namespace {

struct Operation {
    int n;
    std::string kind, what;
};

std::vector<Operation> ReadTrace(const std::string& path) {
    std::vector<Operation> ops;
    if (!FileExists(path))
        return ops;
    std::istringstream in(ReadWholeFile(path));
    for (std::string line; std::getline(in, line);) {
        std::istringstream fields(line);
        Operation op;
        fields >> op.n >> op.kind;
        std::getline(fields >> std::ws, op.what);
        ops.push_back(op);
    }
    return ops;
}

// The handle a file got: the one the operation right after its open works on.
std::string HandleOf(const std::vector<Operation>& ops, const std::string& openedPath) {
    for (size_t i = 0; i + 1 < ops.size(); i++)
        if (ops[i].kind == "open" && ops[i].what == openedPath)
            return ops[i + 1].what;
    return "";
}

enum class File { kList, kTarget, kImage };

struct FaultCase {
    const char* what;
    std::string list;
    std::string index;
    File file;
    std::string kind;
    int occurrence; // the how-manieth operation of that kind on that file
    int code;
    // The end: a message on the error screen, or one of the markers below.
    std::string message;
    std::string written; // the text field afterwards; empty when unchanged
};

const std::string kDone = "<done>";
const std::string kNotStored = "<done, index not stored>";
const std::string kRunError = "<run-time error>";

struct Outcome {
    RunResult result;
    std::vector<Operation> ops;
    std::string targetHandle;
    int failed = 0; // the number of the operation made to fail
};

Outcome RunWithFault(Scenario& s, const FaultCase& c) {
    Outcome o;
    std::string trace = s.dir.file("trace");
    s.env["ROTLINE_FAULT_TRACE"] = trace;
    // A dry run of a copy finds the operation's number; then the real run.
    {
        Scenario dry;
        dry.WriteList(c.list);
        dry.WriteTarget(MakeTargetRecord());
        dry.env["ROTLINE_FAULT_TRACE"] = dry.dir.file("trace");
        RunResult r = dry.Run({c.index});
        EXPECT_EQ(r.exitCode, kExitDone) << r.out;
        auto ops = ReadTrace(dry.dir.file("trace"));
        std::string handle;
        std::string listPath = kListFileName;
        std::string targetPath = dry.DataDir() + "\\" + kTargetFileName;
        if (c.file == File::kList)
            handle = HandleOf(ops, listPath);
        if (c.file == File::kTarget)
            handle = HandleOf(ops, targetPath);
        int seen = 0;
        for (const auto& op : ops) {
            bool onFile = c.file == File::kImage
                              ? op.kind.rfind("image-", 0) == 0
                              : (op.kind == "open"
                                     ? op.what == (c.file == File::kList ? listPath : targetPath)
                                     : op.what == handle);
            if (onFile && op.kind == c.kind && ++seen == c.occurrence) {
                o.failed = op.n;
                break;
            }
        }
    }
    EXPECT_NE(o.failed, 0) << "no such operation";
    s.env["ROTLINE_FAULT"] = std::to_string(o.failed) + ":" + std::to_string(c.code);
    o.result = s.Run({c.index});
    o.ops = ReadTrace(trace);
    o.targetHandle = HandleOf(o.ops, s.DataDir() + "\\" + kTargetFileName);
    return o;
}

TEST(FileFailures, EachFailureEndsAsItShould) {
    const std::string x200(200, 'x');
    const std::string kTwo = "a\r\nb\r\n";
    const FaultCase cases[] = {
        {"list open", "a\r\n", "1", File::kList, "open", 1, 5, ListFailure("MsgOpenFail"), ""},
        {"the first end-of-data test", "a\r\n", "1", File::kList, "read", 1, 5, kRunError, ""},
        {"a read inside a line", x200 + "\r\nb\r\n", "2", File::kList, "read", 2, 30,
         ListFailure("MsgReadFail"), ""},
        {"the end-of-data test after the line was written", "a\r\nb\r\n", "2", File::kList, "read",
         2, 30, kRunError, "b"},
        {"list close after the line was written", "a\r\nb\r\n", "2", File::kList, "close", 1, 6,
         ListFailure("MsgCloseFail"), "b"},
        {"list close before a wrap", "a\r\nb\r\n", "9", File::kList, "close", 1, 6,
         ListFailure("MsgCloseFail"), ""},
        {"target open", kTwo, "2", File::kTarget, "open", 1, 5, "<first open>", ""},
        {"lock refused: no sharing support", kTwo, "2", File::kTarget, "lock", 1, 1, kDone, "b"},
        {"lock refused once: another holder", kTwo, "2", File::kTarget, "lock", 1, 33, kDone, "b"},
        {"lock refused: access denied", kTwo, "2", File::kTarget, "lock", 1, 5,
         TargetFailure("MsgReadFail"), ""},
        {"record read", kTwo, "2", File::kTarget, "read", 1, 33, TargetFailure("MsgReadFail"), ""},
        {"seek back to record 0", kTwo, "2", File::kTarget, "seek", 1, 25,
         TargetFailure("MsgOpenFail"), ""},
        {"record write", kTwo, "2", File::kTarget, "write", 1, 29, TargetFailure("MsgWriteFail"),
         ""},
        {"unlock refused", kTwo, "2", File::kTarget, "unlock", 1, 1, kDone, "b"},
        {"target close", kTwo, "2", File::kTarget, "close", 1, 6, TargetFailure("MsgCloseFail"),
         "b"},
        {"storing the index", kTwo, "2", File::kImage, "image-rename", 1, 5, kNotStored, "b"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Scenario s;
        s.WriteList(c.list);
        std::string before = MakeTargetRecord();
        s.WriteTarget(before);
        std::string exe = s.ExeBytes();
        Outcome o = RunWithFault(s, c);
        const RunResult& r = o.result;

        if (c.message == kDone) {
            EXPECT_TRUE(ShowsCompletion(s, r));
            EXPECT_FALSE(SameBytes(s.ExeBytes(), exe));
        } else if (c.message == kNotStored) {
            EXPECT_TRUE(EndsOn(s, r, kExitNotStored, GoldenScreen("completion")));
            EXPECT_TRUE(SameBytes(s.ExeBytes(), exe));
        } else if (c.message == kRunError) {
            EXPECT_EQ(r.exitCode, c.code);
            char lead[32];
            snprintf(lead, sizeof lead, "Runtime error %03d at ", c.code);
            EXPECT_EQ(r.out.rfind(lead, 0), 0u) << r.out;
            EXPECT_TRUE(SameBytes(s.ExeBytes(), exe));
        } else {
            std::string message = c.message;
            if (message == "<first open>")
                message = FirstOpenMessage(s.DataDir() + "\\" + kTargetFileName);
            EXPECT_TRUE(ShowsError(s, r, message));
            EXPECT_TRUE(SameBytes(s.ExeBytes(), exe));
        }
        EXPECT_TRUE(
            SameBytes(s.Target(), c.written.empty() ? before : WithSlotText(before, c.written)));

        // Once record 0 is locked and read, the lock is released before the
        // run ends, and it is released after the last transfer on the record.
        bool transferred = false, unlockedAfterLast = false;
        for (const auto& op : o.ops) {
            if (op.what != o.targetHandle)
                continue;
            if (op.kind == "unlock")
                unlockedAfterLast = true;
            if (op.kind == "read" || op.kind == "write" || op.kind == "seek") {
                transferred = true;
                unlockedAfterLast = false;
            }
        }
        EXPECT_TRUE(!transferred || unlockedAfterLast);
    }
}

TEST(FileFailures, LockSpansExactlyTheTransfersOnTheRecord) {
    Scenario s;
    s.WriteList("a\r\n");
    s.WriteTarget(MakeTargetRecord());
    s.env["ROTLINE_FAULT_TRACE"] = s.dir.file("trace");
    ASSERT_EQ(s.Run({"1"}).exitCode, kExitDone);
    auto ops = ReadTrace(s.dir.file("trace"));
    std::string handle = HandleOf(ops, s.DataDir() + "\\" + kTargetFileName);
    std::vector<std::string> onTarget;
    for (const auto& op : ops)
        if (op.what == handle && op.kind.rfind("image-", 0) != 0)
            onTarget.push_back(op.kind);
    // The handle may be reused by a later open: look only up to the target's close.
    std::vector<std::string> expected = {"lock", "read", "seek", "write", "unlock", "close"};
    ASSERT_GE(onTarget.size(), expected.size());
    onTarget.resize(expected.size());
    EXPECT_EQ(onTarget, expected);
}

TEST(FileFailures, OldVersionReleasesTheLockAndWritesNothing) {
    Scenario s;
    s.WriteList("a\r\n");
    std::string before = MakeTargetRecord(511);
    s.WriteTarget(before);
    s.env["ROTLINE_FAULT_TRACE"] = s.dir.file("trace");
    RunResult r = s.Run({"1"});
    EXPECT_TRUE(ShowsError(s, r, OldFormatMessage()));
    auto ops = ReadTrace(s.dir.file("trace"));
    std::string handle = HandleOf(ops, s.DataDir() + "\\" + kTargetFileName);
    std::vector<std::string> onTarget;
    for (const auto& op : ops)
        if (op.what == handle)
            onTarget.push_back(op.kind);
    EXPECT_EQ(onTarget, (std::vector<std::string>{"lock", "read", "unlock"}));
    EXPECT_TRUE(SameBytes(s.Target(), before));
}

} // namespace
