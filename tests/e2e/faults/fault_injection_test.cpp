// Every file operation of a whole run made to fail in turn, through the test
// build's fault hook: each failure ends the run on its own screen and exit
// code, leaves the target and the program whole, releases the record's lock
// after its last transfer, and leaves nothing behind. Then the failures whose
// end depends on the code given or on where the run stands.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <sstream>

#include "e2e/catalogue_texts.h"
#include "e2e/faults/fault_place.h"
#include "e2e/list_blocks.h"

namespace rotline_faults {
namespace {

// Four list reads of one block each (B bytes: 128 on DOS, larger hosted), each
// in a known place: the first block is read by the end-of-data test, the
// second inside the first comment line, the third by the end-of-data test at
// the start of "beta", after the second comment line (passed over, not read)
// ended on byte 2B - 1, and the fourth by the end-of-data test after "beta"
// (blanks to byte 3B - 1) was written. Only the Linux build has the fault hook:
// it runs the hosted table.
std::string FaultList(size_t block = kHostedListBlock) {
    std::string list = ";" + std::string(block + 13, 'x') + "\r\n"; // 0 to B + 15
    list += "alpha\r\n";                                            // to B + 22
    list += ";" + std::string(block - 26, 'y') + "\r\n";            // to 2B - 1
    list += "beta" + std::string(block - 6, ' ') + "\r\n";          // to 3B - 1
    list += "gamma\r\n";
    return list;
}

enum class Role { kList, kTarget, kProgram, kUnknown };

struct Operation : TracedOperation {
    Role role = Role::kUnknown;
};

std::string RoleName(Role role) {
    switch (role) {
    case Role::kList:
        return "list";
    case Role::kTarget:
        return "target";
    case Role::kProgram:
        return "program";
    default:
        return "unknown";
    }
}

bool EndsWith(const std::string& s, const std::string& tail) {
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

// The trace's lines, each given the file it works on: opens name it, the other
// operations carry the handle an open gave, and the image steps are the program's.
std::vector<Operation> ReadTrace(const std::string& path) {
    std::vector<Operation> ops;
    std::map<std::string, Role> handles;
    Role lastOpened = Role::kUnknown;
    for (const TracedOperation& traced : ReadFaultTrace(path)) {
        Operation op;
        static_cast<TracedOperation&>(op) = traced;
        if (op.kind == "open") {
            op.role = op.what == kListName                                ? Role::kList
                      : EndsWith(op.what, std::string("/") + kTargetName) ? Role::kTarget
                      : op.what == kProgramDosPath                        ? Role::kProgram
                                                                          : Role::kUnknown;
            lastOpened = op.role;
        } else if (op.kind.rfind("image-", 0) == 0) {
            op.role = Role::kProgram;
        } else if (!ops.empty() && ops.back().kind == "open") {
            // The handle an open gave shows first in the operation after it.
            handles[op.what] = op.role = lastOpened;
        } else if (handles.count(op.what)) {
            op.role = handles[op.what];
        }
        ops.push_back(op);
    }
    return ops;
}

struct Outcome {
    int exitCode = 0;
    std::string message; // on the error screen; empty for the completion screen
    bool runTimeError = false;
    bool targetWritten = false;
    bool indexStored = false;
};

Outcome Fatal(const std::string& message, bool targetWritten = false) {
    return Outcome{1, message, false, targetWritten, false};
}

Outcome Completed(int exitCode, bool indexStored) {
    return Outcome{exitCode, "", false, true, indexStored};
}

// What the program must do when op fails with code; listRead counts the list's reads from 1.
Outcome Expected(const Operation& op, int listRead, uint16_t code, const FaultPlace& place) {
    const std::string& k = op.kind;
    switch (op.role) {
    case Role::kList:
        if (k == "open")
            return Fatal(ListFailure("MsgOpenFail"));
        if (k == "read" && listRead == 2)
            return Fatal(ListFailure("MsgReadFail"));
        if (k == "read")
            return Outcome{code, "", true, listRead == 4, false};
        if (k == "close")
            return Fatal(ListFailure("MsgCloseFail"), true);
        break;
    case Role::kTarget:
        if (k == "open")
            return Fatal(FirstOpenMessage(place.dir.path() + "/" + kTargetName));
        // A lock not had is a record not written; the unlock comes after the write.
        if (k == "lock" || k == "read")
            return Fatal(TargetFailure("MsgReadFail"));
        if (k == "unlock")
            return Completed(0, true);
        if (k == "seek")
            return Fatal(TargetFailure("MsgOpenFail"));
        if (k == "write")
            return Fatal(TargetFailure("MsgWriteFail"));
        if (k == "close")
            return Fatal(TargetFailure("MsgCloseFail"), true);
        break;
    case Role::kProgram:
        // The new image is in place once renamed; only its directory entry is
        // not yet durable: the position is stored, which exit 3 would deny.
        if (k == "image-syncdir")
            return Completed(0, true);
        // Where the close fails the bytes may not have reached the disk (DOS
        // writes its buffers then): the run cannot say the index was stored.
        if (k == "close")
            return Completed(3, true);
        return Completed(3, false);
    default:
        break;
    }
    ADD_FAILURE() << "no outcome for operation " << op.number << " " << k << " on "
                  << RoleName(op.role);
    return Outcome{};
}

// "Runtime error NNN at SSSS:OOOO." and a line end: the report on standard output.
bool EndsOnRunTimeReport(const std::string& out, uint16_t code) {
    char head[32];
    snprintf(head, sizeof head, "Runtime error %03u at ", code);
    // The report on standard output; the line on standard error names the file after it.
    size_t at = out.find(head);
    if (at == std::string::npos)
        return false;
    std::string where = out.substr(at + strlen(head), 11);
    if (where.size() != 11 || where[4] != ':' || where.substr(9) != ".\n")
        return false;
    std::string digits = where.substr(0, 4) + where.substr(5, 4);
    return digits.find_first_not_of("0123456789ABCDEF") == std::string::npos;
}

std::string WithIndex(const std::string& program, const IndexPlace& index, uint16_t value) {
    std::string image = program;
    image[index.offset] = static_cast<char>(value & 0xFF);
    image[index.offset + 1] = static_cast<char>(value >> 8);
    return image;
}

// Whatever else a run did, once it transferred on the record it released the
// record's lock after the last transfer.
testing::AssertionResult UnlockedAfterLastTransfer(const std::vector<Operation>& ops) {
    bool transferred = false, unlockedAfterLast = false;
    for (const Operation& op : ops) {
        if (op.role != Role::kTarget)
            continue;
        if (op.kind == "unlock")
            unlockedAfterLast = true;
        if (op.kind == "read" || op.kind == "write" || op.kind == "seek") {
            transferred = true;
            unlockedAfterLast = false;
        }
    }
    if (transferred && !unlockedAfterLast)
        return testing::AssertionFailure() << "the record was left locked";
    return testing::AssertionSuccess();
}

// The run of place ended as expected when an operation failed with code: its
// exit code and screen, the target and the program as they must be, their
// directory holding nothing else. A run writes "beta" and stores 3.
void ExpectEnd(const FaultPlace& place, const RunResult& run, const Outcome& expected,
               uint16_t code) {
    EXPECT_EQ(run.exitCode, expected.exitCode) << run.out;
    ScreenDump screen = place.Screen();
    ASSERT_GT(screen.rows, 3) << "no screen left";
    if (expected.runTimeError) {
        EXPECT_TRUE(EndsOnRunTimeReport(run.out, code)) << run.out;
        EXPECT_EQ(TrimRight(screen.Row(2)), "");
    } else {
        EXPECT_TRUE(SameScreen(screen, expected.message.empty() ? GoldenScreen("completion")
                                                                : ErrorScreen(expected.message)));
        EXPECT_EQ(run.out.find("Runtime error"), std::string::npos) << run.out;
    }

    std::string written = WithSlotText(place.OriginalTarget(), "beta");
    EXPECT_TRUE(place.Target() == (expected.targetWritten ? written : place.OriginalTarget()))
        << "the target's slot holds \"" << SlotText(place.Target()) << "\"";
    std::string stored = WithIndex(place.OriginalExe(), TestBuildIndex(), 3);
    std::string program = place.ExeBytes();
    EXPECT_TRUE(program == (expected.indexStored ? stored : place.OriginalExe()))
        << "the program's index is " << WordAt(program, TestBuildIndex().offset) << ", its size "
        << program.size();
    struct stat st {};
    ASSERT_EQ(stat(place.Exe().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0755u);
    EXPECT_EQ(place.Entries(), (std::set<std::string>{kListName, kTargetName, kExeName}));
}

// The operations of a run that completes, as the trace lists them.
std::vector<Operation> TracedRun() {
    FaultPlace place(FaultList());
    RunResult run = place.RunWith({{"ROTLINE_FAULT_TRACE", place.TracePath()}});
    EXPECT_EQ(run.exitCode, 0) << run.out;
    EXPECT_EQ(SlotText(place.Target()), "beta");
    return ReadTrace(place.TracePath());
}

TEST(FaultTrace, ListsEveryOperationOfTheRunInOrder) {
    std::vector<Operation> ops = TracedRun();
    std::vector<std::string> seen;
    for (const Operation& op : ops)
        if (op.role != Role::kProgram || op.kind == "open" || op.kind == "close" ||
            op.kind.rfind("image-", 0) == 0)
            seen.push_back(RoleName(op.role) + " " + op.kind);
    // The program's header reads and seeks depend on its layout; the rest is fixed.
    std::vector<std::string> expected = {"list open",
                                         "list read",
                                         "list read",
                                         "list read",
                                         "target open",
                                         "target lock",
                                         "target read",
                                         "target seek",
                                         "target write",
                                         "target unlock",
                                         "target close",
                                         "list read",
                                         "list close",
                                         "program open",
                                         "program image-read",
                                         "program image-create",
                                         "program image-write",
                                         "program image-chown",
                                         "program image-chmod",
                                         "program image-sync",
                                         "program image-link",
                                         "program image-rename",
                                         "program image-syncdir",
                                         "program close"};
    EXPECT_EQ(seen, expected);
    int programWrites = 0, programReads = 0;
    for (const Operation& op : ops) {
        EXPECT_NE(op.role, Role::kUnknown) << op.number << " " << op.kind << " " << op.what;
        programWrites += op.role == Role::kProgram && op.kind == "write";
        programReads += op.role == Role::kProgram && op.kind == "read";
    }
    EXPECT_EQ(programWrites, 1);
    EXPECT_GE(programReads, 1);
}

class FaultInjection : public testing::TestWithParam<uint16_t> {};

TEST_P(FaultInjection, EveryOperationFailsOnItsOwnEnd) {
    const uint16_t code = GetParam();
    ASSERT_TRUE(TestBuildIndex().found);
    std::vector<Operation> ops = TracedRun();
    ASSERT_GT(ops.size(), 20u);
    int listRead = 0;
    for (const Operation& op : ops) {
        if (op.role == Role::kList && op.kind == "read")
            listRead++;
        std::ostringstream name;
        name << "operation " << op.number << ": " << RoleName(op.role) << " " << op.kind
             << " fails with " << code;
        SCOPED_TRACE(name.str());

        FaultPlace place(FaultList());
        Outcome expected = Expected(op, listRead, code, place);
        RunResult run = place.RunWith(
            {{"ROTLINE_FAULT", std::to_string(op.number) + ":" + std::to_string(code)},
             {"ROTLINE_FAULT_TRACE", place.TracePath()}});

        // The same run up to the failing operation.
        std::vector<Operation> faulted = ReadTrace(place.TracePath());
        ASSERT_GE(faulted.size(), static_cast<size_t>(op.number));
        EXPECT_EQ(faulted[op.number - 1].kind, op.kind);
        EXPECT_EQ(faulted[op.number - 1].role, op.role);
        EXPECT_TRUE(UnlockedAfterLastTransfer(faulted));
        ExpectEnd(place, run, expected, code);

        // The program left behind still runs, and carries on from the index it holds.
        RunResult next = place.Run();
        EXPECT_EQ(next.exitCode, 0) << next.out;
        EXPECT_EQ(SlotText(place.Target()), expected.indexStored ? "gamma" : "beta");
        EXPECT_EQ(WordAt(place.ExeBytes(), TestBuildIndex().offset), expected.indexStored ? 4 : 3);
        EXPECT_EQ(place.Entries(), (std::set<std::string>{kListName, kTargetName, kExeName}));
    }
}

// 5 is access denied; 152 is critical error 2, drive not ready.
INSTANTIATE_TEST_SUITE_P(Codes, FaultInjection, testing::Values(5, 152),
                         [](const testing::TestParamInfo<uint16_t>& info) {
                             return "Code" + std::to_string(info.param);
                         });

TEST(FaultCases, EachEndsAsItsCodeOrItsPlaceInTheRunCallsFor) {
    struct Case {
        const char* what;
        std::vector<std::string> args;
        Role role;
        std::string kind;
        uint16_t code;
        Outcome expected;
    };
    const Case cases[] = {
        // The index lies beyond the list: the list is closed before the first
        // line is written.
        {"list close before a wrap",
         {"9"},
         Role::kList,
         "close",
         6,
         Fatal(ListFailure("MsgCloseFail"))},
        // DOS without sharing support refuses every lock: the update goes on without it.
        {"lock refused: no sharing support", {}, Role::kTarget, "lock", 1, Completed(0, true)},
        // Another holder let go in time: the lock is asked for again and had.
        // (A transfer refused by another holder's lock is not waited for:
        // shared/file_failure_cases.cpp, which the hosted builds run.)
        {"lock refused once: another holder", {}, Role::kTarget, "lock", 33, Completed(0, true)},
    };
    ASSERT_TRUE(TestBuildIndex().found);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The operation's number, from a run of the same arguments that completes.
        FaultPlace dry(FaultList());
        RunResult done = dry.RunWith({{"ROTLINE_FAULT_TRACE", dry.TracePath()}}, c.args);
        ASSERT_EQ(done.exitCode, 0) << done.out;
        int number = 0;
        for (const Operation& op : ReadTrace(dry.TracePath()))
            if (number == 0 && op.role == c.role && op.kind == c.kind)
                number = op.number;
        ASSERT_NE(number, 0);

        FaultPlace place(FaultList());
        RunResult run =
            place.RunWith({{"ROTLINE_FAULT", std::to_string(number) + ":" + std::to_string(c.code)},
                           {"ROTLINE_FAULT_TRACE", place.TracePath()}},
                          c.args);
        ExpectEnd(place, run, c.expected, c.code);
        EXPECT_TRUE(UnlockedAfterLastTransfer(ReadTrace(place.TracePath())));
    }
}

// 16 comment lines of three quarters of a block each, then "alpha", "beta"
// and "gamma": every third block boundary is a line start, the block there
// read by the end-of-data test, and the rest are read inside a comment line
// passed over. "alpha" starts block 12.
std::string LongFaultList(size_t block = kHostedListBlock) {
    std::string list;
    for (int i = 0; i < 16; i++)
        list += ";" + std::string(block * 3 / 4 - 3, 'x') + "\r\n";
    return list + "alpha\r\nbeta\r\ngamma\r\n";
}

TEST(FaultTrace, AListIsReadAndFailsBlockByBlock) {
    ASSERT_TRUE(TestBuildIndex().found);
    FaultPlace dry(LongFaultList());
    RunResult done = dry.RunWith({{"ROTLINE_FAULT_TRACE", dry.TracePath()}});
    ASSERT_EQ(done.exitCode, 0) << done.out;
    std::vector<int> listReads; // operation numbers, the block read first
    for (const Operation& op : ReadTrace(dry.TracePath()))
        if (op.role == Role::kList && op.kind == "read")
            listReads.push_back(op.number);
    // Blocks 0 to 12, one read each: "beta", in the last, ends the run's reading.
    ASSERT_EQ(listReads.size(), 13u);

    const uint16_t code = 5;
    for (int block = 1; block <= 12; block++) {
        SCOPED_TRACE("the read of block " + std::to_string(block) + " fails");
        FaultPlace place(LongFaultList());
        RunResult run = place.RunWith(
            {{"ROTLINE_FAULT", std::to_string(listReads[block]) + ":" + std::to_string(code)}});
        bool atLineStart = block % 3 == 0;
        ExpectEnd(place, run,
                  atLineStart ? Outcome{code, "", true, false, false}
                              : Fatal(ListFailure("MsgReadFail")),
                  code);
    }
}

TEST(FaultTrace, AnOldRecordIsUnlockedAndNotWritten) {
    FaultPlace place(FaultList());
    std::string old = place.OriginalTarget();
    old[0] = static_cast<char>(0xFF); // version 511
    old[1] = 0x01;
    WriteWholeFile(place.dir.file(kTargetName), old);
    RunResult run = place.RunWith({{"ROTLINE_FAULT_TRACE", place.TracePath()}});
    EXPECT_EQ(run.exitCode, 1) << run.out;
    EXPECT_TRUE(SameScreen(place.Screen(), ErrorScreen(OldFormatMessage())));
    std::vector<std::string> onTarget;
    for (const Operation& op : ReadTrace(place.TracePath()))
        if (op.role == Role::kTarget && op.kind != "open")
            onTarget.push_back(op.kind);
    EXPECT_EQ(onTarget, (std::vector<std::string>{"lock", "read", "unlock"}));
    EXPECT_TRUE(place.Target() == old);
    EXPECT_TRUE(place.ExeBytes() == place.OriginalExe());
}

} // namespace
} // namespace rotline_faults
