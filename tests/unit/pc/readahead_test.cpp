// A file opened for reading only is read through a block read ahead; what the
// reads give must not show it.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "platform/machine.h"
#include "platform/pc/readahead.h"
#include "support/lock_holder.h"
#include "support/scratch.h"
#include "support/testmachine.h"

namespace {

std::string Pattern(size_t size) {
    std::string bytes(size, '\0');
    for (size_t i = 0; i < size; i++)
        bytes[i] = static_cast<char>(i * 31 + i / 251);
    return bytes;
}

class ReadAheadTest : public ::testing::Test {
  protected:
    void SetUp() override {
        TestResetMachine();
        WriteWholeFile(dir.file("list.txt"), bytes);
        ASSERT_EQ(DosOpen(dir.file("list.txt").c_str(), kOpenReadOnly, &h), 0);
    }
    void TearDown() override {
        TestResetMachine();
    }
    // The next count bytes read through the handle; the read's result in *result.
    std::string Read(uint16_t count, uint16_t* result) {
        std::string got(count, '\0');
        uint16_t done = 0;
        *result = DosRead(h, got.data(), count, &done);
        got.resize(done);
        return got;
    }
    ScratchDir dir;
    const std::string bytes = Pattern(100000);
    uint16_t h = 0;
};

TEST_F(ReadAheadTest, ReadsOfAnySizeAndSeeksGiveTheFileAsItIs) {
    struct Step {
        uint32_t seekTo; // kNoSeek for none
        uint16_t count;
    };
    constexpr uint32_t kNoSeek = 0xFFFFFFFF;
    const Step steps[] = {{kNoSeek, 128},
                          {kNoSeek, 1},
                          {kNoSeek, kReadAheadSize - 1},
                          {kNoSeek, 128},
                          {kNoSeek, 300},
                          {20000, 128},
                          {kNoSeek, 20000},
                          {5, 7},
                          {kNoSeek, 128},
                          {99990, 128},
                          {kNoSeek, 128},
                          {0, 40000},
                          {kNoSeek, 128},
                          {kNoSeek, kReadAheadSize}};
    uint32_t position = 0;
    for (const Step& step : steps) {
        if (step.seekTo != kNoSeek) {
            ASSERT_EQ(DosSeek(h, step.seekTo), 0);
            position = step.seekTo;
        }
        uint16_t result = 1;
        std::string got = Read(step.count, &result);
        std::string expected =
            bytes.substr(position < bytes.size() ? position : bytes.size(), step.count);
        EXPECT_EQ(result, 0);
        EXPECT_EQ(got, expected) << "at " << position << ", " << step.count << " bytes";
        position += static_cast<uint32_t>(got.size());
    }
}

TEST_F(ReadAheadTest, OnlyTheReadOverBytesAnotherProcessLockedFails) {
    LockHolder other(dir.file("list.txt"), "ofd", "write", 1000, 100);
    ASSERT_TRUE(other.holding());

    uint16_t result = 1;
    std::string got;
    for (int piece = 0; piece < 7; piece++)
        got += Read(128, &result);
    EXPECT_EQ(result, 0);
    EXPECT_EQ(got, bytes.substr(0, 896));
    // Bytes 896-1023 reach into the locked bytes: refused, nothing moved.
    EXPECT_EQ(Read(128, &result), "");
    EXPECT_EQ(result, 33);

    other.Release();
    EXPECT_EQ(Read(128, &result), bytes.substr(896, 128));
    EXPECT_EQ(result, 0);
}

// A host that refuses a read reaching into bytes another holder locked, even
// partly (Windows does), refuses the block read ahead: the bytes asked for are
// then read alone, and only a read of those that is refused fails.
TEST_F(ReadAheadTest, AHostRefusingTheBlockStillGivesTheBytesAskedFor) {
    static size_t refusedFrom;
    refusedFrom = 129;
    TestOverrideSyscall(
        "read", +[](int fd, void* buffer, size_t count) -> ssize_t {
            if (count >= refusedFrom) {
                errno = EAGAIN; // a lock violation, to DOS
                return -1;
            }
            return read(fd, buffer, count);
        });
    uint16_t result = 1;
    std::string got;
    for (int piece = 0; piece < 3; piece++)
        got += Read(128, &result);
    EXPECT_EQ(result, 0);
    EXPECT_EQ(got, bytes.substr(0, 384));
    refusedFrom = 1;
    EXPECT_EQ(Read(128, &result), "");
    EXPECT_EQ(result, 33);
    TestRestoreSyscalls();
    EXPECT_EQ(Read(128, &result), bytes.substr(384, 128));
}

} // namespace
