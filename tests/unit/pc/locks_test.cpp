#include <errno.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include "platform/machine.h"
#include "support/lock_holder.h"
#include "support/scratch.h"
#include "support/testmachine.h"

namespace {

class RegionLockTest : public ::testing::Test {
  protected:
    void SetUp() override {
        TestResetMachine();
        WriteWholeFile(dir.file("target.dat"), std::string(300, 'r'));
        ASSERT_EQ(DosOpen(dir.file("TARGET.DAT").c_str(), kOpenReadWriteDenyNone, &h), 0);
    }
    void TearDown() override {
        TestResetMachine();
    }
    ScratchDir dir;
    uint16_t h = 0;
};

} // namespace

TEST_F(RegionLockTest, ALockHeldByAnotherProcessRefusesTheLockAndTheTransfers) {
    LockHolder other(dir.file("target.dat"), "ofd", "write", 0, 100);
    EXPECT_TRUE(other.holding());
    EXPECT_EQ(DosLockRegion(h, 0, 100), 33);
    EXPECT_EQ(DosLockRegion(h, 99, 1), 33);
    char buffer[100];
    uint16_t done = 7;
    EXPECT_EQ(DosSeek(h, 0), 0);
    EXPECT_EQ(DosRead(h, buffer, 100, &done), 33);
    EXPECT_EQ(done, 0);
    EXPECT_EQ(DosSeek(h, 50), 0);
    EXPECT_EQ(DosWrite(h, "w", 1, &done), 33);
    EXPECT_EQ(ReadWholeFile(dir.file("target.dat")), std::string(300, 'r'));
    // Bytes outside the locked region move as always.
    EXPECT_EQ(DosSeek(h, 100), 0);
    EXPECT_EQ(DosRead(h, buffer, 100, &done), 0);
    EXPECT_EQ(done, 100);
    EXPECT_EQ(DosLockRegion(h, 100, 100), 0);
    other.Release();
    EXPECT_EQ(DosSeek(h, 0), 0);
    EXPECT_EQ(DosRead(h, buffer, 100, &done), 0);
    EXPECT_EQ(DosLockRegion(h, 0, 100), 0);
}

// A reader of the host is kept out by no lock, as the host's own readers are
// not: only the handle that may write meets the DOS rule.
TEST_F(RegionLockTest, AReadOnlyHandleReadsThroughAnotherHoldersLock) {
    LockHolder other(dir.file("target.dat"), "ofd", "write", 0, 300);
    ASSERT_TRUE(other.holding());
    uint16_t reader = 0;
    ASSERT_EQ(DosOpen(dir.file("target.dat").c_str(), kOpenReadOnly, &reader), 0);
    char buffer[300];
    uint16_t done = 0;
    EXPECT_EQ(DosRead(reader, buffer, 300, &done), 0);
    EXPECT_EQ(done, 300);
    EXPECT_EQ(DosRead(h, buffer, 10, &done), 33);
    EXPECT_EQ(DosClose(reader), 0);
}

int Probes;

int CountingFcntl(int fd, int command, struct flock* region) {
    if (command == F_OFD_GETLK)
        Probes++;
    return fcntl(fd, command, region);
}

// Inside its own exclusive lock no one else can hold a byte, so the holder's
// transfers there ask the host about no one's locks; one reaching past it does.
TEST_F(RegionLockTest, TheHolderOfALockTransfersFreelyAndUnlockLetsOthersIn) {
    TestOverrideSyscall("fcntl", CountingFcntl);
    Probes = 0;
    EXPECT_EQ(DosLockRegion(h, 0, 100), 0);
    uint16_t done = 0;
    EXPECT_EQ(DosSeek(h, 10), 0);
    EXPECT_EQ(DosWrite(h, "held", 4, &done), 0);
    EXPECT_EQ(done, 4);
    EXPECT_EQ(Probes, 0);
    EXPECT_EQ(DosSeek(h, 98), 0);
    EXPECT_EQ(DosWrite(h, "past", 4, &done), 0);
    EXPECT_EQ(Probes, 1);
    EXPECT_EQ(DosUnlockRegion(h, 0, 100), 0);
    // Had the lock stayed, the other process could not have taken it.
    LockHolder other(dir.file("target.dat"), "ofd", "write", 0, 100);
    EXPECT_TRUE(other.holding());
    // Nor is the lock taken for held after its unlock.
    EXPECT_EQ(DosSeek(h, 10), 0);
    EXPECT_EQ(DosWrite(h, "gone", 4, &done), 33);
    EXPECT_EQ(DosLockRegion(h, 0, 100), 33);
    TestRestoreSyscalls();
}

TEST_F(RegionLockTest, ClosingAnotherHandleOfTheFileKeepsTheLock) {
    EXPECT_EQ(DosLockRegion(h, 0, 100), 0);
    uint16_t second = 0;
    ASSERT_EQ(DosOpen(dir.file("target.dat").c_str(), kOpenReadOnly, &second), 0);
    EXPECT_EQ(DosClose(second), 0);
    LockHolder other(dir.file("target.dat"), "ofd", "write", 0, 100);
    EXPECT_FALSE(other.holding()) << "the lock went with the other handle";
}

// Where the host tells no one's locks and enforces none on reads and writes
// (Wine), the region another holder refused is what keeps the handle off it:
// the next transfer over it fails as DOS would fail it, one beside it goes
// through, and a lock granted there later lets the transfers in again.
TEST_F(RegionLockTest, ARefusedRegionFailsTheNextTransferOverItWhereTheHostTellsNoLocks) {
    LockHolder other(dir.file("target.dat"), "ofd", "write", 0, 100);
    EXPECT_TRUE(other.holding());
    TestOverrideSyscall(
        "fcntl", +[](int fd, int command, struct flock* region) -> int {
            if (command == F_OFD_GETLK) {
                region->l_type = F_UNLCK;
                return 0;
            }
            return fcntl(fd, command, region);
        });
    char buffer[100];
    uint16_t done = 7;
    EXPECT_EQ(DosRead(h, buffer, 100, &done), 0) << "nothing refused yet";
    EXPECT_EQ(DosLockRegion(h, 0, 100), 33);
    EXPECT_EQ(DosSeek(h, 100), 0);
    EXPECT_EQ(DosRead(h, buffer, 100, &done), 0);
    EXPECT_EQ(DosSeek(h, 99), 0);
    EXPECT_EQ(DosWrite(h, "w", 1, &done), 33);
    EXPECT_EQ(done, 0);
    EXPECT_EQ(ReadWholeFile(dir.file("target.dat")), std::string(300, 'r'));
    EXPECT_EQ(DosLockRegion(h, 0, 100), 33);
    other.Release();
    EXPECT_EQ(DosLockRegion(h, 0, 100), 0);
    EXPECT_EQ(DosSeek(h, 0), 0);
    EXPECT_EQ(DosWrite(h, "w", 1, &done), 0);
    EXPECT_EQ(done, 1);
}

TEST_F(RegionLockTest, WithoutLocksInTheFileSystemTheUpdateGoesOn) {
    TestOverrideSyscall(
        "fcntl", +[](int, int, struct flock*) -> int {
            errno = ENOLCK;
            return -1;
        });
    EXPECT_EQ(DosLockRegion(h, 0, 100), 1);
    uint16_t done = 0;
    EXPECT_EQ(DosWrite(h, "free", 4, &done), 0);
    EXPECT_EQ(done, 4);
    EXPECT_EQ(DosUnlockRegion(h, 0, 100), 1);
}

TEST_F(RegionLockTest, ADeviceHasNoRegionsToLock) {
    EXPECT_EQ(DosLockRegion(1, 0, 10), 1);
    EXPECT_EQ(DosLockRegion(12, 0, 10), 6);
}
