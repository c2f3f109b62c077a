#include "driver/target.h"

#include <errno.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <setjmp.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/machine.h"
#include "screen/geometry.h"
#include "support/scratch.h"
#include "support/shortstr_text.h"
#include "support/testmachine.h"

namespace {

TEST(CleanLine, StripsBlanksThenMarksControlCharacters) {
    struct Case {
        std::string in, out;
    };
    const Case cases[] = {
        {"alpha", "alpha"},
        {"alpha   ", "alpha"},
        {"alpha \t", "alpha *"},
        {"alpha\t ", "alpha*"},
        {"\tindented", "*indented"},
        {"a\x01\x1f\x20\x7f", "a**\x20\x7f"},
        {std::string("nul\0x", 5), "nul*x"},
        {"\x80\xa0\xfe\xff", "\x80\xa0\xfe\xff"},
        {"in side", "in side"},
        {"", ""},
        {"   ", ""},
        // Only the first 60 count: the blanks behind them go, the ones inside stay.
        {std::string(58, 'x') + "  tail", std::string(58, 'x')},
        {std::string(60, 'y') + "zzzzz", std::string(60, 'y')},
        {std::string(59, 'w') + "\r" + "more", std::string(59, 'w') + "*"},
    };
    for (const auto& c : cases) {
        ShortStr line = Str(c.in);
        CleanLine(&line);
        EXPECT_EQ(Text(line), c.out) << c.in;
    }
}

// The host's answers to the lock requests on record 0 in turn, the last one
// repeated: 0 takes the real lock, any other is the error the host reports.
// Unlocks and the backend's probes go to the host unchanged.
std::vector<int> LockAnswers;
size_t LockRequests;

int AnsweringFcntl(int fd, int command, struct flock* region) {
    if (command == F_OFD_SETLK && region->l_type != F_UNLCK) {
        size_t n = LockRequests++;
        int error = LockAnswers[n < LockAnswers.size() ? n : LockAnswers.size() - 1];
        if (error != 0) {
            errno = error;
            return -1;
        }
    }
    return fcntl(fd, command, region);
}

jmp_buf EndOfRun;
int EndCode;

[[noreturn]] void LeaveRun(uint8_t code) {
    EndCode = code;
    longjmp(EndOfRun, 1);
}

// UpdateTargetRecord on a real file, in this process. Its end, when it ends
// the run, comes back here; the final screen goes nowhere.
struct LockedUpdate {
    ScratchDir dir;
    std::string before;
    int endCode = -1; // -1: returned, the record written and the file closed
    std::string row2;

    void Run(const std::vector<int>& answers, uint16_t faultOnFirstLock = 0,
             void (*moreOverrides)() = nullptr) {
        before = std::string(kTargetRecordSize, 'r');
        before[0] = 0x00;
        before[1] = 0x02;
        WriteWholeFile(dir.file("STORE.DAT"), before);
        TestResetMachine();
        TestStartProgram({}, {"RL=" + dir.path()}, "");
        InitScreen();
        LockAnswers = answers;
        LockRequests = 0;
        TestOverrideSyscall("fcntl", AnsweringFcntl);
        if (moreOverrides != nullptr)
            moreOverrides();
        TargetFieldDamaged = false;
        // The target's open is the first file operation, its lock the second.
        TargetFile = RecordFile{};
        if (faultOnFirstLock != 0)
            TestSetFault(2, faultOnFirstLock);
        TestSetEndHandler(LeaveRun);
        fflush(stdout);
        int screen = dup(1);
        int null = open("/dev/null", O_WRONLY);
        dup2(null, 1);
        close(null);
        if (setjmp(EndOfRun) == 0)
            UpdateTargetRecord(Str("new"));
        else
            endCode = EndCode;
        dup2(screen, 1);
        close(screen);
        TestSetEndHandler(nullptr);
        for (int column = 0; column < 23; column++)
            row2 += static_cast<char>(
                PeekByte(ScreenGeometry.VideoSegment,
                         static_cast<uint16_t>(2 * (2 * ScreenGeometry.Columns + column))));
        TestResetMachine();
    }
    bool Written() const {
        std::string after = ReadWholeFile(dir.file("STORE.DAT"));
        return after != before && after[1297] == 3 && after.compare(1298, 3, "new") == 0;
    }
};

// The decision on the lock's result is the portable driver's, so these hold
// for ROTLINE.EXE as well, whose DOS reports the same results (1 where SHARE
// is not loaded, 33 for a region another program has locked).
TEST(RecordLock, TheRecordIsWrittenOnlyUnderTheLockOrWhereNoneIsKept) {
    struct Case {
        const char* what;
        std::vector<int> answers;
        uint16_t faultOnFirstLock; // a DOS result for the first request, in place of the host's
        bool written;
        bool retried;
    };
    const Case cases[] = {
        {"granted", {0}, 0, true, false},
        {"no locks kept: result 1", {ENOLCK}, 0, true, false},
        {"result 1 from DOS", {0}, 1, true, false},
        {"another holder for a moment: result 33, then granted",
         {EAGAIN, EAGAIN, EAGAIN, 0},
         0,
         true,
         true},
        {"result 33 from DOS once", {0}, 33, true, true},
        {"another holder throughout", {EAGAIN}, 0, false, true},
        {"a bad handle: result 6", {EBADF}, 0, false, false},
        {"a full lock table: result 36", {0}, 36, false, false},
        {"a critical error: result 152", {0}, 152, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LockedUpdate update;
        update.Run(c.answers, c.faultOnFirstLock);
        if (c.written) {
            EXPECT_EQ(update.endCode, -1) << update.row2;
            EXPECT_TRUE(update.Written());
        } else {
            EXPECT_EQ(update.endCode, 1);
            EXPECT_EQ(update.row2, "Error reading STORE.DAT");
            EXPECT_EQ(ReadWholeFile(update.dir.file("STORE.DAT")), update.before);
        }
        // The fault stands in for the first request without reaching the host.
        size_t requests = LockRequests + (c.faultOnFirstLock != 0 ? 1 : 0);
        if (c.retried)
            EXPECT_GT(requests, 1u);
        else
            EXPECT_EQ(requests, 1u);
    }
}

// The system's answers to the writes into the target, in turn, the last one
// repeated: 0 writes for real, n > 0 writes only the first n bytes, n < 0
// fails with errno -n. The standard streams (the screen) are left alone.
std::vector<int> WriteAnswers;
size_t WriteCalls;

ssize_t AnsweringWrite(int fd, const void* bytes, size_t count) {
    if (fd <= 2)
        return write(fd, bytes, count);
    size_t n = WriteCalls++;
    int answer = WriteAnswers[n < WriteAnswers.size() ? n : WriteAnswers.size() - 1];
    if (answer < 0) {
        errno = -answer;
        return -1;
    }
    return write(fd, bytes, answer == 0 ? count : std::min(count, static_cast<size_t>(answer)));
}

void AnswerWrites() {
    WriteCalls = 0;
    TestOverrideSyscall("write", AnsweringWrite);
}

TEST(FieldWrite, AWriteStoppedPartWayIsPutBackOrSaidToHaveDamagedTheField) {
    struct Case {
        const char* what;
        std::vector<int> writes;
        bool damaged; // else the record is as before
    };
    const Case cases[] = {
        {"two bytes, then a full disk: the two put back", {2, -ENOSPC, 0}, false},
        {"nothing, the disk full", {-ENOSPC, 0}, false},
        {"two bytes, then an I/O error: all of it put back", {2, -EIO, 0}, false},
        {"an I/O error, and again when putting back", {2, -EIO}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WriteAnswers = c.writes;
        LockedUpdate update;
        update.Run({0}, 0, AnswerWrites);
        EXPECT_EQ(update.endCode, 1);
        EXPECT_EQ(update.row2, "Error writing STORE.DAT");
        EXPECT_EQ(TargetFieldDamaged, c.damaged);
        std::string after = ReadWholeFile(update.dir.file("STORE.DAT"));
        if (!c.damaged) {
            EXPECT_EQ(after, update.before);
        }
        // Nothing but the field is ever written.
        EXPECT_EQ(after.substr(0, 1297), update.before.substr(0, 1297));
        EXPECT_EQ(after.substr(1301), update.before.substr(1301));
    }
}

} // namespace
