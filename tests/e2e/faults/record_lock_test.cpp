// Another program holding a lock on the target's first record: a lock let go
// of soon is waited for; one held throughout ends the run on the read failure
// and leaves the record, and the run's own index, as they were.
#include <gtest/gtest.h>

#include "e2e/faults/run_place.h"

namespace rotline_faults {
namespace {

// The helper program, running until the object goes.
class LockHolder {
  public:
    LockHolder(const std::string& file, const std::string& kind, const std::string& type,
               size_t offset, size_t length) {
        int input[2], output[2];
        // Not inherited by the runs started meanwhile, which would keep the helper waiting.
        if (pipe2(input, O_CLOEXEC) != 0 || pipe2(output, O_CLOEXEC) != 0)
            return;
        std::vector<std::string> args = {
            ROTLINE_LOCK_HOLDER, file, kind, type, std::to_string(offset), std::to_string(length)};
        std::vector<char*> argv;
        for (auto& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        pid_ = fork();
        if (pid_ == 0) {
            dup2(input[0], 0);
            dup2(output[1], 1);
            close(input[0]);
            close(input[1]);
            close(output[0]);
            close(output[1]);
            execv(argv[0], argv.data());
            _exit(127);
        }
        close(input[0]);
        close(output[1]);
        input_ = input[1];
        std::string said;
        char c;
        while (said.size() < 7 && read(output[0], &c, 1) == 1)
            said += c;
        close(output[0]);
        holding_ = said == "locked\n";
    }
    ~LockHolder() {
        Release();
    }
    bool holding() const {
        return holding_;
    }
    // Ends the helper; its exit code, 0 when it held the lock to the end.
    int Release() {
        if (input_ >= 0)
            close(input_);
        input_ = -1;
        if (pid_ <= 0)
            return -1;
        int code = WaitForProgram(pid_);
        pid_ = -1;
        return code;
    }

  private:
    pid_t pid_ = -1;
    int input_ = -1;
    bool holding_ = false;
};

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
        RunPlace place("alpha\r\nbeta\r\n");
        LockHolder holder(place.file(kTargetName), c.kind, c.type, c.offset, c.length);
        ASSERT_TRUE(holder.holding());

        RunResult run = place.Run();
        ScreenDump screen = place.Screen();
        ASSERT_GT(screen.rows, 3);
        if (c.blocksTheRecord) {
            EXPECT_EQ(run.exitCode, 1) << run.out;
            EXPECT_EQ(TrimRight(screen.Row(2)), "Error reading STORE.DAT");
            EXPECT_TRUE(place.target() == place.originalTarget())
                << "slot holds \"" << TextSlot(place.target()) << "\"";
            EXPECT_TRUE(place.program() == place.originalProgram());
        } else {
            EXPECT_EQ(run.exitCode, 0) << run.out;
            EXPECT_EQ(TrimRight(screen.Row(2)), kDoneRow);
            EXPECT_TRUE(place.target() == TargetWith(place.originalTarget(), "beta"));
        }
        EXPECT_EQ(holder.Release(), 0) << "the helper lost its lock or failed";

        // Once the lock is gone the record is written, with the line the refused run would have.
        RunResult after = place.Run();
        EXPECT_EQ(after.exitCode, 0) << after.out;
        EXPECT_EQ(TextSlot(place.target()), c.blocksTheRecord ? "beta" : "alpha");
    }
}

int LockRequestsIn(const std::string& trace) {
    std::string text = FileExists(trace) ? ReadWholeFile(trace) : "";
    int requests = 0;
    for (size_t at = 0; (at = text.find(" lock ", at)) != std::string::npos; at++)
        requests++;
    return requests;
}

TEST(RecordLock, ALockLetGoOfSoonIsWaitedFor) {
    RunPlace place("alpha\r\nbeta\r\n");
    LockHolder holder(place.file(kTargetName), "ofd", "write", 0, kRecordSize);
    ASSERT_TRUE(holder.holding());
    std::string trace = place.outside("trace");
    pid_t run =
        StartProgram(place.exe(), place.dir(), place.Environment({{"ROTLINE_FAULT_TRACE", trace}}));
    // Let go once the run has been refused and asks again (bounded, should it never ask).
    for (int i = 0; i < 20000 && LockRequestsIn(trace) < 2; i++)
        usleep(1000);
    EXPECT_EQ(holder.Release(), 0);
    EXPECT_EQ(WaitForProgram(run), 0);
    EXPECT_EQ(TrimRight(place.Screen().Row(2)), kDoneRow);
    EXPECT_TRUE(place.target() == TargetWith(place.originalTarget(), "beta"));
}

} // namespace
} // namespace rotline_faults
