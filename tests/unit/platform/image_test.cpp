/*
 * Exercises a program that patches its own executable while it runs: a DosWrite to the image has
 * to leave a new file under the old name, while a write to another file goes in place. The image
 * tests start from a scratch directory with a 70000-byte image, drive DosOpen, DosSeek and
 * DosWrite, and then look at content, inode, mode or directory listing on the host. Faults,
 * replaced system calls and a raised signal disturb the replacement midway. The last test is
 * separate and leads from a link-time address to an offset in the executable file.
 */
#include <errno.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <sstream>

#include "platform/machine.h"
#include "platform/posix/testhooks.h"
#include "support/scratch.h"

namespace {

// The i / 251 term breaks the 256-byte cycle of i * 7: byte 0 is 0, but byte 256 is 1792 + 1,
// which is 1 once cut to a char. A block copied to a wrong offset is thus likely to show.
std::string Pattern(size_t size) {
    std::string s(size, 0);
    for (size_t i = 0; i < size; i++)
        s[i] = static_cast<char>(i * 7 + i / 251);
    return s;
}

// directory_iterator has no set order, hence the sort. It leaves out only "." and "..", so a
// leftover temporary with a leading dot is listed too.
std::vector<std::string> Names(const std::string& dir) {
    std::vector<std::string> names;
    for (auto& entry : std::filesystem::directory_iterator(dir))
        names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    return names;
}

ino_t Inode(const std::string& path) {
    struct stat st = {};
    stat(path.c_str(), &st);
    return st.st_ino;
}

mode_t Mode(const std::string& path) {
    struct stat st = {};
    stat(path.c_str(), &st);
    return st.st_mode & 07777;
}

class ImageReplacementTest : public ::testing::Test {
  protected:
    void SetUp() override {
        TestResetMachine();
        image = dir.file("rotline");
        original = Pattern(70000);
        WriteWholeFile(image, original);
        // chmod is not subject to the umask, and 0751 is unlike the usual mode of a newly created
        // file, so a replacement that lost the mode would be noticed.
        chmod(image.c_str(), 0751);
        TestStartProgram({}, {}, image);
    }
    void TearDown() override {
        TestResetMachine();
    }
    // Opens the image for writing, seeks to position and writes two bytes.
    uint16_t PatchTwoBytes(uint32_t position, const char* bytes, uint16_t* handle) {
        // A short write comes back as result 0 with a smaller count; it becomes 101 here so that
        // callers check one value. After a failed seek or write the handle is still open and the
        // caller closes it.
        uint16_t done = 0;
        uint16_t result = DosOpen(image.c_str(), kOpenReadWriteDenyNone, handle);
        if (result == 0)
            result = DosSeek(*handle, position);
        if (result == 0)
            result = DosWrite(*handle, bytes, 2, &done);
        if (result == 0 && done != 2)
            result = 101;
        return result;
    }
    std::string Expected(uint32_t position, const char* bytes) {
        std::string s = original;
        s[position] = bytes[0];
        s[position + 1] = bytes[1];
        return s;
    }
    ScratchDir dir;
    std::string image, original;
};

} // namespace

TEST_F(ImageReplacementTest, AWriteReplacesTheImageWithOneThatDiffersInThoseBytes) {
    ino_t before = Inode(image);
    uint16_t h = 0;
    ASSERT_EQ(PatchTwoBytes(40000, "\x12\x34", &h), 0);
    EXPECT_TRUE(ReadWholeFile(image) == Expected(40000, "\x12\x34"));
    // The copy exists beside the old file before it takes over the name, so the inode numbers
    // differ; equal ones would mean a write in place.
    EXPECT_NE(Inode(image), before);
    EXPECT_EQ(Mode(image), 0751u);
    EXPECT_EQ(Names(dir.path()), std::vector<std::string>{"rotline"});
    // The handle goes on at the new image, after the bytes written.
    char buffer[4];
    uint16_t done = 0;
    EXPECT_EQ(DosRead(h, buffer, 2, &done), 0);
    EXPECT_EQ(std::string(buffer, 2), original.substr(40002, 2));
    EXPECT_EQ(DosSeek(h, 39999), 0);
    EXPECT_EQ(DosRead(h, buffer, 3, &done), 0);
    EXPECT_EQ(std::string(buffer, 3), original.substr(39999, 1) + "\x12\x34");
    // And the new file is the image still: a second write replaces it again.
    EXPECT_EQ(DosSeek(h, 8), 0);
    EXPECT_EQ(DosWrite(h, "ab", 2, &done), 0);
    EXPECT_EQ(DosClose(h), 0);
    std::string twice = Expected(40000, "\x12\x34");
    twice.replace(8, 2, "ab");
    EXPECT_TRUE(ReadWholeFile(image) == twice);
    EXPECT_EQ(Names(dir.path()), std::vector<std::string>{"rotline"});
}

TEST_F(ImageReplacementTest, ASymbolicLinkStaysAndItsTargetIsReplaced) {
    std::string link = dir.file("link");
    ASSERT_EQ(symlink("rotline", link.c_str()), 0);
    // From here on the image's path is the link. A rename onto that very path would turn the link
    // into a plain file, so the target has to be found first.
    TestStartProgram({}, {}, link);
    uint16_t h = 0;
    uint16_t done = 0;
    ASSERT_EQ(DosOpen(link.c_str(), kOpenReadWriteDenyNone, &h), 0);
    EXPECT_EQ(DosSeek(h, 100), 0);
    EXPECT_EQ(DosWrite(h, "zz", 2, &done), 0);
    DosClose(h);
    EXPECT_TRUE(std::filesystem::is_symlink(link));
    EXPECT_TRUE(ReadWholeFile(image) == Expected(100, "zz"));
}

TEST_F(ImageReplacementTest, AnImageWithoutWriteBitsCannotBeOpenedForWriting) {
    chmod(image.c_str(), 0555);
    uint16_t h = 0;
    EXPECT_EQ(DosOpen(image.c_str(), kOpenReadWriteDenyNone, &h), 5);
    EXPECT_EQ(DosOpen(image.c_str(), 0x01, &h), 5);
    ASSERT_EQ(DosOpen(image.c_str(), kOpenReadOnly, &h), 0);
    DosClose(h);
    EXPECT_TRUE(ReadWholeFile(image) == original);
}

TEST_F(ImageReplacementTest, OnlyBytesOfTheImageAreRewritten) {
    uint16_t h = 0, done = 0;
    ASSERT_EQ(DosOpen(image.c_str(), kOpenReadWriteDenyNone, &h), 0);
    // 69999 is the image's last byte, so "y" would land at 70000, past the end. The write is
    // refused whole: "x" does not go in either.
    EXPECT_EQ(DosSeek(h, 69999), 0);
    EXPECT_EQ(DosWrite(h, "xy", 2, &done), 5);
    DosClose(h);
    EXPECT_TRUE(ReadWholeFile(image) == original);
    EXPECT_EQ(Names(dir.path()), std::vector<std::string>{"rotline"});
}

TEST_F(ImageReplacementTest, AnyOtherFileIsWrittenInPlace) {
    std::string other = dir.file("other");
    WriteWholeFile(other, original);
    ino_t before = Inode(other);
    uint16_t h = 0, done = 0;
    ASSERT_EQ(DosOpen(other.c_str(), kOpenReadWriteDenyNone, &h), 0);
    EXPECT_EQ(DosSeek(h, 5), 0);
    EXPECT_EQ(DosWrite(h, "xy", 2, &done), 0);
    DosClose(h);
    EXPECT_EQ(Inode(other), before);
}

TEST_F(ImageReplacementTest, AFailingStepLeavesTheWholeOldOrTheWholeNewImageAndNoTemporary) {
    ScratchDir traceDir;
    std::string trace = traceDir.file("trace");
    TestSetFaultTrace(trace);
    uint16_t h = 0;
    ASSERT_EQ(PatchTwoBytes(30000, "\x55\xAA", &h), 0);
    DosClose(h);
    std::vector<std::string> steps;
    std::istringstream lines(ReadWholeFile(trace));
    // The first word of each line is dropped. Without a space, find gives npos and npos + 1 wraps
    // to 0, which keeps the line whole.
    for (std::string line; std::getline(lines, line);)
        steps.push_back(line.substr(line.find(' ') + 1));
    ASSERT_EQ(steps.size(), 12u);
    EXPECT_EQ(steps[10].substr(0, 14), "image-syncdir ");
    EXPECT_EQ(steps[11], "close 5");
    EXPECT_EQ(steps[0].substr(0, 5), "open ");
    EXPECT_EQ(steps[2], "write 5");
    EXPECT_EQ(steps[3].substr(0, 11), "image-read ");

    // Fault n strikes steps[n - 1], so the rounds go from steps[1], between open and write, to
    // steps[10], the directory sync. The image is rebuilt each time because the round before may
    // have changed it.
    for (uint32_t n = 2; n <= 11; n++) {
        TestResetMachine();
        WriteWholeFile(image, original);
        chmod(image.c_str(), 0751);
        TestStartProgram({}, {}, image);
        TestSetFault(n, 29);
        EXPECT_EQ(PatchTwoBytes(30000, "\x55\xAA", &h), 29) << steps[n - 1];
        DosClose(h);
        std::string now = ReadWholeFile(image);
        // The directory sync follows the rename, so its failure is reported although the new image
        // already has the name. A failure at an earlier step must leave the old content.
        bool renamed = steps[n - 1].substr(0, 13) == "image-syncdir";
        EXPECT_TRUE(now == (renamed ? Expected(30000, "\x55\xAA") : original)) << steps[n - 1];
        EXPECT_EQ(Mode(image), 0751u);
        EXPECT_EQ(Names(dir.path()), std::vector<std::string>{"rotline"}) << steps[n - 1];
    }
}

TEST_F(ImageReplacementTest, AReadOnlyDirectoryIsAccessDenied) {
    // Root may write into any directory: the host's refusal is stood in for.
    TestOverrideSyscall(
        kSysMkostemp, +[](char*, int) -> int {
            // The refused creation of the temporary has to reach the caller of DosWrite as 5.
            errno = EACCES;
            return -1;
        });
    uint16_t h = 0;
    EXPECT_EQ(PatchTwoBytes(10, "qq", &h), 5);
    EXPECT_TRUE(ReadWholeFile(image) == original);
    EXPECT_EQ(Names(dir.path()), std::vector<std::string>{"rotline"});
}

TEST_F(ImageReplacementTest, AFullDiskIsAShortWriteAndLeavesNothingBehind) {
    TestOverrideSyscall(
        kSysWrite, +[](int, const void*, size_t count) -> ssize_t {
            // Small writes claim success without storing anything; only the large ones that
            // copying the image takes meet the full disk. done starts at 9 so that the 0 checked
            // below must have been stored by DosWrite.
            if (count < 4096)
                return static_cast<ssize_t>(count);
            errno = ENOSPC;
            return -1;
        });
    uint16_t h = 0, done = 9;
    ASSERT_EQ(DosOpen(image.c_str(), kOpenReadWriteDenyNone, &h), 0);
    EXPECT_EQ(DosWrite(h, "qq", 2, &done), 0);
    EXPECT_EQ(done, 0);
    EXPECT_TRUE(ReadWholeFile(image) == original);
    EXPECT_EQ(Names(dir.path()), std::vector<std::string>{"rotline"});
}

TEST_F(ImageReplacementTest, ABreakDuringTheReplacementWaitsUntilTheImageIsWhole) {
    // The statement runs in a child process, so its signal handler does not touch the test runner,
    // while its file changes stay visible to the parent. The _exit(0) at the end is reached only
    // if the signal never arrived, and then the expected code 255 is missed.
    EXPECT_EXIT(
        {
            signal(
                SIGINT, +[](int) { _exit(255); });
            TestOverrideSyscall(
                kSysFsync, +[](int fd) -> int {
                    // Were the signal not held back, the handler would end the child right here,
                    // before the rename, and the image checked afterwards would still be the old
                    // one.
                    raise(SIGINT);
                    return fsync(fd);
                });
            uint16_t h = 0;
            PatchTwoBytes(20000, "\x01\x02", &h);
            _exit(0);
        },
        ::testing::ExitedWithCode(255), "");
    EXPECT_TRUE(ReadWholeFile(image) == Expected(20000, "\x01\x02"));
    EXPECT_EQ(Names(dir.path()), std::vector<std::string>{"rotline"});
}

// The constant's bytes as the file holds them, found from its link-time address
// through the program headers of the running executable.
static const char kProbe[17] = "probe-8c1f3e07a2";

TEST(LinkAddressTest, TheLinkTimeAddressLeadsToTheBytesInTheExecutableFile) {
    uint16_t segment = 1;
    uint32_t address = 0;
    LinkAddressOf(kProbe, &segment, &address);
    EXPECT_EQ(segment, 0);
    std::string exe = ReadWholeFile("/proc/self/exe");
    ASSERT_GT(exe.size(), 64u);
    auto u16 = [&](size_t at) {
        return static_cast<uint16_t>((uint8_t)exe[at] | (uint8_t)exe[at + 1] << 8);
    };
    auto u64 = [&](size_t at) {
        uint64_t v = 0;
        for (int i = 7; i >= 0; i--)
            v = v << 8 | static_cast<uint8_t>(exe[at + static_cast<size_t>(i)]);
        return v;
    };
    // The offsets are those of the 64-bit ELF header, read as little-endian: where the program
    // headers start, the size of one and their number.
    uint64_t phoff = u64(0x20);
    uint16_t phentsize = u16(0x36), phnum = u16(0x38);
    bool found = false;
    for (uint16_t i = 0; i < phnum; i++) {
        size_t ph = static_cast<size_t>(phoff) + i * static_cast<size_t>(phentsize);
        uint32_t type = u16(ph);
        uint64_t offset = u64(ph + 8), vaddr = u64(ph + 16), filesz = u64(ph + 32);
        // Only a loadable segment whose bytes in the file cover the whole probe will do. With
        // vaddr 0x1000, offset 0x800 and address 0x1230, the probe lies at 0x800 + 0x230 = 0xA30
        // in the file.
        if (type == 1 && address >= vaddr && address + sizeof kProbe <= vaddr + filesz) {
            EXPECT_EQ(exe.substr(static_cast<size_t>(offset + (address - vaddr)), 16),
                      std::string(kProbe, 16));
            found = true;
        }
    }
    EXPECT_TRUE(found);
}
