#include <errno.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "platform/machine.h"
#include "platform/pc/files.h"
#include "support/scratch.h"
#include "support/testmachine.h"

namespace {

// Gives each test a fresh ten-byte list.txt and a reset machine, so handle numbers start again at
// 5.
class DosFilesTest : public ::testing::Test {
  protected:
    void SetUp() override {
        TestResetMachine();
        WriteWholeFile(dir.file("list.txt"), "0123456789");
    }
    void TearDown() override {
        TestResetMachine();
    }
    // Only the last separator is a backslash; the scratch directory keeps its host form, so the
    // calls must accept both in one path.
    std::string Dos(const std::string& name) {
        return dir.path() + "\\" + name;
    }
    ScratchDir dir;
};

} // namespace

TEST_F(DosFilesTest, ReadSeekAndWriteMoveBytesAtTheFilePosition) {
    uint16_t h = 0, done = 0;
    // The file was created in lower case, so this open also needs a lookup that ignores case.
    ASSERT_EQ(DosOpen(Dos("LIST.TXT").c_str(), kOpenReadWriteDenyNone, &h), 0);
    // DOS reserves handles 0 to 4 for the standard devices, so 5 is the first one for a file.
    EXPECT_EQ(h, 5);
    char buffer[16] = {};
    EXPECT_EQ(DosSeek(h, 3), 0);
    EXPECT_EQ(DosRead(h, buffer, 4, &done), 0);
    EXPECT_EQ(done, 4);
    EXPECT_EQ(std::string(buffer, 4), "3456");
    EXPECT_EQ(DosSeek(h, 8), 0);
    EXPECT_EQ(DosWrite(h, "ab", 2, &done), 0);
    EXPECT_EQ(done, 2);
    // Fewer bytes than asked at the end of the file is no error; the caller sees the count.
    EXPECT_EQ(DosSeek(h, 6), 0);
    // From position 6 of 10 only 4 bytes are left.
    EXPECT_EQ(DosRead(h, buffer, 16, &done), 0);
    EXPECT_EQ(done, 4);
    EXPECT_EQ(DosClose(h), 0);
    EXPECT_EQ(ReadWholeFile(dir.file("list.txt")), "01234567ab");
}

TEST_F(DosFilesTest, AWriteOfNoBytesLeavesTheFileAsItIs) {
    // done starts at 7 to show that the call itself sets it to 0.
    uint16_t h = 0, done = 7;
    ASSERT_EQ(DosOpen(Dos("list.txt").c_str(), kOpenReadWrite, &h), 0);
    EXPECT_EQ(DosSeek(h, 2), 0);
    // The DOS write service cuts a file at its position when asked for zero bytes; here that would
    // leave only "01".
    EXPECT_EQ(DosWrite(h, "", 0, &done), 0);
    EXPECT_EQ(done, 0);
    DosClose(h);
    EXPECT_EQ(ReadWholeFile(dir.file("list.txt")), "0123456789");
}

TEST_F(DosFilesTest, HandlesAreCheckedAndTheAccessOfTheOpenIsKept) {
    uint16_t h = 0, done = 0;
    char c;
    // 6 is DOS's invalid handle: 5 and 19 are not open, and 200 is beyond the handle table.
    EXPECT_EQ(DosRead(5, &c, 1, &done), 6);
    EXPECT_EQ(DosClose(19), 6);
    EXPECT_EQ(DosSeek(200, 0), 6);
    // The low bits choose reading (0), writing (1) or both (2); 3 is no access mode, hence 12.
    EXPECT_EQ(DosOpen(Dos("list.txt").c_str(), 0x03, &h), 12);
    ASSERT_EQ(DosOpen(Dos("list.txt").c_str(), kOpenReadOnly, &h), 0);
    // 5 is access denied: the handle is valid but was opened for reading only.
    EXPECT_EQ(DosWrite(h, "x", 1, &done), 5);
    EXPECT_EQ(DosClose(h), 0);
    EXPECT_EQ(DosClose(h), 6);
    ASSERT_EQ(DosOpen(Dos("list.txt").c_str(), 0x01, &h), 0);
    EXPECT_EQ(DosRead(h, &c, 1, &done), 5);
    EXPECT_EQ(DosClose(h), 0);
}

TEST_F(DosFilesTest, FifteenFilesAreOpenAtMost) {
    uint16_t h = 0;
    // Handles 5 to 19 make fifteen files; the next open gives 4, too many open files.
    for (uint16_t expected = 5; expected < 20; expected++) {
        ASSERT_EQ(DosOpen(Dos("list.txt").c_str(), kOpenReadOnly, &h), 0);
        EXPECT_EQ(h, expected);
    }
    EXPECT_EQ(DosOpen(Dos("list.txt").c_str(), kOpenReadOnly, &h), 4);
    EXPECT_EQ(DosClose(12), 0);
    EXPECT_EQ(DosOpen(Dos("list.txt").c_str(), kOpenReadOnly, &h), 0);
    // The only free place is the one just closed, so its number comes back.
    EXPECT_EQ(h, 12);
}

TEST_F(DosFilesTest, AFileWithoutWriteBitsIsReadOnlyEvenForRoot) {
    // The host lets root write whatever the mode bits say, so the open has to look at the bits
    // itself.
    chmod(dir.file("list.txt").c_str(), 0444);
    uint16_t h = 0;
    EXPECT_EQ(DosOpen(Dos("list.txt").c_str(), kOpenReadWriteDenyNone, &h), 5);
    EXPECT_EQ(DosOpen(Dos("list.txt").c_str(), 0x01, &h), 5);
    ASSERT_EQ(DosOpen(Dos("list.txt").c_str(), kOpenReadOnly, &h), 0);
    DosClose(h);
}

TEST_F(DosFilesTest, OpeningWhatCannotBeAFileFails) {
    uint16_t h = 0;
    std::filesystem::create_directory(dir.file("folder"));
    EXPECT_EQ(DosOpen(Dos("folder").c_str(), kOpenReadOnly, &h), 5);
    EXPECT_EQ(DosOpen(Dos("folder").c_str(), kOpenReadWrite, &h), 5);
    // DOS tells a missing file (2) from a missing directory on the way to it (3).
    EXPECT_EQ(DosOpen(Dos("missing.txt").c_str(), kOpenReadOnly, &h), 2);
    EXPECT_EQ(DosOpen(Dos("missing\\list.txt").c_str(), kOpenReadOnly, &h), 3);
}

TEST_F(DosFilesTest, AHostErrorBecomesADosResult) {
    uint16_t h = 0, done = 0;
    ASSERT_EQ(DosOpen(Dos("list.txt").c_str(), kOpenReadWrite, &h), 0);
    // The plus turns the lambda into a plain function pointer, which works only because it
    // captures nothing.
    TestOverrideSyscall(
        "read", +[](int, void*, size_t) -> ssize_t {
            errno = EIO;
            return -1;
        });
    TestOverrideSyscall(
        "write", +[](int, const void*, size_t) -> ssize_t {
            errno = ENOSPC;
            return -1;
        });
    char c;
    EXPECT_EQ(DosRead(h, &c, 1, &done), 30);
    // A full disk is a short write, as DOS reports it.
    EXPECT_EQ(DosWrite(h, "ab", 2, &done), 0);
    EXPECT_EQ(done, 0);
    // DOS knows no pipes: one whose reader has gone is a write fault.
    TestOverrideSyscall(
        "write", +[](int, const void*, size_t) -> ssize_t {
            errno = EPIPE;
            return -1;
        });
    EXPECT_FALSE(WriteMetAGoneReader());
    // Handle 1 is standard output. The flag is false before this write and true after it, while
    // the full disk above did not set it.
    EXPECT_EQ(DosWrite(1, "ab", 2, &done), 29);
    EXPECT_TRUE(WriteMetAGoneReader());
    TestRestoreSyscalls();
    // The handle outlives the failed calls and can be read again once the real system calls are
    // back.
    EXPECT_EQ(DosRead(h, &c, 1, &done), 0);
    EXPECT_EQ(done, 1);
    DosClose(h);
}

TEST_F(DosFilesTest, ResetClosesEveryFile) {
    uint16_t h = 0;
    ASSERT_EQ(DosOpen(Dos("list.txt").c_str(), kOpenReadOnly, &h), 0);
    TestResetMachine();
    EXPECT_EQ(DosClose(h), 6);
    ASSERT_EQ(DosOpen(Dos("list.txt").c_str(), kOpenReadOnly, &h), 0);
    EXPECT_EQ(h, 5);
}

TEST_F(DosFilesTest, WhatTakesAFilesPlaceBeforeTheOpenIsRefusedWithoutWaiting) {
    // The path looked at first is a file; the open finds a FIFO that no one
    // writes, whose open would otherwise wait for ever.
    ASSERT_EQ(mkfifo(dir.file("fifo").c_str(), 0600), 0);
    // Static, because the lambdas below cannot capture and still have to reach the path.
    static std::string file;
    file = dir.file("list.txt");
    TestOverrideSyscall(
        "stat", +[](const char*, struct stat* st) -> int { return stat(file.c_str(), st); });
    TestOverrideSyscall(
        "lstat", +[](const char*, struct stat* st) -> int { return lstat(file.c_str(), st); });
    // If an open does wait on the FIFO, the alarm ends the test program after 20 seconds instead
    // of letting it hang.
    alarm(20);
    uint16_t h = 0;
    for (uint8_t mode : {kOpenReadOnly, kOpenReadWriteDenyNone})
        EXPECT_EQ(DosOpen(Dos("fifo").c_str(), mode, &h), 5) << int(mode);
    alarm(0);
    // Nothing is left open.
    ASSERT_EQ(DosOpen(Dos("list.txt").c_str(), kOpenReadOnly, &h), 0);
    // Getting 5 again shows that neither refused open kept a handle.
    EXPECT_EQ(h, 5);
}

namespace {

int FailingErrno;

// The system call made to fail with FailingErrno.
ssize_t FailingWrite(int, const void*, size_t) {
    errno = FailingErrno;
    return -1;
}
ssize_t FailingRead(int, void*, size_t) {
    errno = FailingErrno;
    return -1;
}
int FailingOpen(const char*, int, mode_t) {
    errno = FailingErrno;
    return -1;
}

} // namespace

// Each step's failure keeps the system's own error beside its DOS result, so
// that the end can name the real cause: a short write too, which DOS reports
// as no error at all, and a write to standard output, which is no file's.
TEST_F(DosFilesTest, EachFailureKeepsTheSystemsReasonForIt) {
    struct Case {
        int error;
        uint16_t openResult, readResult, writeResult; // what DOS reports
    } cases[] = {
        {ENOSPC, kDosGeneralFailure, kDosGeneralFailure, 0},
        {EDQUOT, kDosGeneralFailure, kDosGeneralFailure, 0},
        {EFBIG, kDosGeneralFailure, kDosGeneralFailure, 0},
        {EROFS, kDosWriteProtected, kDosWriteProtected, kDosWriteProtected},
        {ETXTBSY, kDosAccessDenied, kDosAccessDenied, kDosAccessDenied},
        {EAGAIN, kDosLockViolation, kDosLockViolation, kDosLockViolation},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(strerror(c.error));
        FailingErrno = c.error;
        uint16_t h = 0, done = 0;
        TestOverrideSyscall("open", FailingOpen);
        EXPECT_EQ(DosOpen(Dos("list.txt").c_str(), kOpenReadWrite, &h), c.openResult);
        TestRestoreSyscalls();
        ASSERT_NE(LastFileFailure(), nullptr);
        EXPECT_EQ(LastFileFailure()->operation, EndStep::kOpen);
        EXPECT_EQ(LastFileFailure()->hostError, static_cast<uint32_t>(c.error));

        ASSERT_EQ(DosOpen(Dos("list.txt").c_str(), kOpenReadWrite, &h), 0);
        struct Step {
            EndStep step;
            uint16_t result;
        } steps[] = {{EndStep::kRead, c.readResult}, {EndStep::kWrite, c.writeResult}};
        for (const Step& step : steps) {
            char bytes[2] = {'a', 'b'};
            TestOverrideSyscall("read", FailingRead);
            TestOverrideSyscall("write", FailingWrite);
            uint16_t result = step.step == EndStep::kRead ? DosRead(h, bytes, 2, &done)
                                                          : DosWrite(h, bytes, 2, &done);
            TestRestoreSyscalls();
            EXPECT_EQ(result, step.result);
            const FileFailure* failure = LastFileFailure();
            ASSERT_NE(failure, nullptr);
            EXPECT_EQ(failure->operation, step.step);
            EXPECT_EQ(failure->result, step.result == 0 ? kShortWrite : step.result);
            EXPECT_EQ(failure->hostError, static_cast<uint32_t>(c.error));
        }
        DosClose(h);

        TestOverrideSyscall("write", FailingWrite);
        char byte = 'x';
        DosWrite(1, &byte, 1, &done);
        TestRestoreSyscalls();
        EXPECT_EQ(StandardOutputError(), static_cast<uint32_t>(c.error));
    }
}

// What a handle wrote is on the disk once it is closed, before the run goes on
// (to store its position); a file only read costs no sync, and a failed sync
// is the close's failure.
TEST_F(DosFilesTest, AFileWrittenIsSyncedAtItsClose) {
    static int sSyncs, sError;
    sSyncs = 0;
    sError = 0;
    TestOverrideSyscall(
        "fdatasync", +[](int fd) -> int {
            sSyncs++;
            if (sError == 0)
                return fdatasync(fd);
            errno = sError;
            return -1;
        });
    const struct {
        const char* what;
        bool write;
        int error;
        uint16_t closed;
        int syncs;
    } cases[] = {
        {"read only", false, 0, 0, 0},
        {"written", true, 0, 0, 1},
        {"written, the disk failing", true, EIO, 29, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        sSyncs = 0;
        sError = c.error;
        uint16_t h = 0, done = 0;
        char byte;
        ASSERT_EQ(DosOpen(Dos("list.txt").c_str(), kOpenReadWriteDenyNone, &h), 0);
        if (c.write) {
            EXPECT_EQ(DosWrite(h, "w", 1, &done), 0);
        } else {
            EXPECT_EQ(DosRead(h, &byte, 1, &done), 0);
        }
        EXPECT_EQ(sSyncs, 0);
        EXPECT_EQ(DosClose(h), c.closed);
        EXPECT_EQ(sSyncs, c.syncs);
    }
    TestRestoreSyscalls();
}
