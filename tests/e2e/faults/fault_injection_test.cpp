// Every file operation of a whole run made to fail in turn, through the test
// build's fault hook: each failure ends the run on its own message and exit
// code, leaves the target and the program whole, and nothing behind.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <sstream>

#include "e2e/faults/run_place.h"

namespace rotline_faults {
namespace {

// Four list reads of 128 bytes, each in a known place: the first block is
// read by the end-of-data test, the second inside the first comment line, the
// third by the end-of-data test at the start of "beta", after the second
// comment line (passed over, not read) ended on byte 255, and the fourth by
// the end-of-data test after "beta" (blanks to byte 383) was written.
std::string FaultList() {
    std::string list = ";" + std::string(141, 'x') + "\r\n"; // bytes 0-143
    list += "alpha\r\n";                                     // 144-150
    list += ";" + std::string(102, 'y') + "\r\n";            // 151-255
    list += "beta" + std::string(122, ' ') + "\r\n";         // 256-383
    list += "gamma\r\n";
    return list;
}

enum class Role { kList, kTarget, kProgram, kUnknown };

struct Operation {
    int number = 0;
    std::string kind;
    std::string what;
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
    std::istringstream in(ReadWholeFile(path));
    std::string line;
    while (std::getline(in, line)) {
        Operation op;
        std::istringstream fields(line);
        fields >> op.number >> op.kind;
        std::getline(fields >> std::ws, op.what);
        if (op.kind == "open") {
            op.role = op.what == kListName                                 ? Role::kList
                      : EndsWith(op.what, std::string("\\") + kTargetName) ? Role::kTarget
                      : EndsWith(op.what, std::string("/") + kExeName)     ? Role::kProgram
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
    std::string message; // the text from row 2 on; empty for the run-time error stop
    bool runTimeError = false;
    bool targetWritten = false;
    bool indexStored = false;
};

Outcome Fatal(const std::string& message, bool targetWritten = false) {
    return Outcome{1, "Error " + message, false, targetWritten, false};
}

Outcome Completed(int exitCode, bool indexStored) {
    return Outcome{exitCode, kDoneRow, false, true, indexStored};
}

// What the program must do when op fails with code; listRead counts the list's reads from 1.
Outcome Expected(const Operation& op, int listRead, uint16_t code, const RunPlace& place) {
    const std::string& k = op.kind;
    switch (op.role) {
    case Role::kList:
        if (k == "open")
            return Fatal("opening: ROTLINE.LST");
        if (k == "read" && listRead == 2)
            return Fatal("reading ROTLINE.LST");
        if (k == "read")
            return Outcome{code, "", true, listRead == 4, false};
        if (k == "close")
            return Fatal("closing ROTLINE.LST", true);
        break;
    case Role::kTarget:
        if (k == "open")
            return Fatal(" No access to STORE.DAT. Full path '" + place.dir() +
                         "\\STORE.DAT' - check RL and the file.");
        if (k == "lock" || k == "unlock")
            return Completed(0, true);
        if (k == "read")
            return Fatal("reading STORE.DAT");
        if (k == "seek")
            return Fatal("opening: STORE.DAT");
        if (k == "write")
            return Fatal("writing STORE.DAT");
        if (k == "close")
            return Fatal("closing STORE.DAT", true);
        break;
    case Role::kProgram:
        // The new image is in place once renamed; only its directory entry is not yet durable.
        if (k == "image-syncdir")
            return Completed(3, true);
        // The outcome of the close does not change the result of the write before it.
        if (k == "close")
            return Completed(0, true);
        return Completed(3, false);
    default:
        break;
    }
    ADD_FAILURE() << "no outcome for operation " << op.number << " " << k << " on "
                  << RoleName(op.role);
    return Outcome{};
}

// "Runtime error NNN at SSSS:OOOO." and a line end, last in the output.
bool EndsOnRunTimeReport(const std::string& out, uint16_t code) {
    char head[32];
    snprintf(head, sizeof head, "Runtime error %03u at ", code);
    size_t at = out.rfind(head);
    if (at == std::string::npos)
        return false;
    std::string where = out.substr(at + strlen(head));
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

const IndexPlace& Index() {
    static IndexPlace index = FindIndexPlace();
    return index;
}

// The operations of a run that completes, as the trace lists them.
std::vector<Operation> TracedRun() {
    RunPlace place(FaultList());
    RunResult run = place.Run({{"ROTLINE_FAULT_TRACE", place.outside("trace")}});
    EXPECT_EQ(run.exitCode, 0) << run.out;
    EXPECT_EQ(TextSlot(place.target()), "beta");
    return ReadTrace(place.outside("trace"));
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
    ASSERT_TRUE(Index().found);
    std::vector<Operation> ops = TracedRun();
    ASSERT_GT(ops.size(), 20u);
    const std::set<std::string> files = {kListName, kTargetName, kExeName};
    int listRead = 0;
    for (const Operation& op : ops) {
        if (op.role == Role::kList && op.kind == "read")
            listRead++;
        std::ostringstream name;
        name << "operation " << op.number << ": " << RoleName(op.role) << " " << op.kind
             << " fails with " << code;
        SCOPED_TRACE(name.str());

        RunPlace place(FaultList());
        Outcome expected = Expected(op, listRead, code, place);
        RunResult run =
            place.Run({{"ROTLINE_FAULT", std::to_string(op.number) + ":" + std::to_string(code)},
                       {"ROTLINE_FAULT_TRACE", place.outside("trace")}});

        // The same run up to the failing operation.
        std::vector<Operation> faulted = ReadTrace(place.outside("trace"));
        ASSERT_GE(faulted.size(), static_cast<size_t>(op.number));
        EXPECT_EQ(faulted[op.number - 1].kind, op.kind);
        EXPECT_EQ(faulted[op.number - 1].role, op.role);

        EXPECT_EQ(run.exitCode, expected.exitCode) << run.out;
        ScreenDump screen = place.Screen();
        ASSERT_GT(screen.rows, 3) << "no screen left";
        if (expected.runTimeError) {
            EXPECT_TRUE(EndsOnRunTimeReport(run.out, code)) << run.out;
            EXPECT_EQ(TrimRight(screen.Row(2)), "");
        } else {
            EXPECT_EQ(ScreenText(screen, 2, expected.message.size()), expected.message);
            EXPECT_EQ(run.out.find("Runtime error"), std::string::npos) << run.out;
        }

        std::string written = TargetWith(place.originalTarget(), "beta");
        EXPECT_TRUE(place.target() == (expected.targetWritten ? written : place.originalTarget()))
            << "the target's slot holds \"" << TextSlot(place.target()) << "\"";
        std::string stored = WithIndex(place.originalProgram(), Index(), 3);
        std::string program = place.program();
        EXPECT_TRUE(program == (expected.indexStored ? stored : place.originalProgram()))
            << "the program's index is " << WordAt(program, Index().offset) << ", its size "
            << program.size();
        struct stat st {};
        ASSERT_EQ(stat(place.exe().c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, 0755u);
        EXPECT_EQ(Entries(place.dir()), files);

        // The program left behind still runs, and carries on from the index it holds.
        RunResult next = place.Run();
        EXPECT_EQ(next.exitCode, 0) << next.out;
        EXPECT_EQ(TextSlot(place.target()), expected.indexStored ? "gamma" : "beta");
        EXPECT_EQ(WordAt(place.program(), Index().offset), expected.indexStored ? 4 : 3);
        EXPECT_EQ(Entries(place.dir()), files);
    }
}

// 5 is access denied; 152 is critical error 2, drive not ready.
INSTANTIATE_TEST_SUITE_P(Codes, FaultInjection, testing::Values(5, 152),
                         [](const testing::TestParamInfo<uint16_t>& info) {
                             return "Code" + std::to_string(info.param);
                         });

} // namespace
} // namespace rotline_faults
