#include <errno.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <string.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

#include "platform/machine.h"
#include "platform/pc/ownimage.h"
#include "support/fault_trace.h"
#include "support/scratch.h"
#include "support/testmachine.h"

namespace {

// i * 7 alone would repeat after 256 bytes. The second term shifts the later blocks, so byte 256
// is 1 where byte 0 is 0, and a misplaced block can be told.
std::string Pattern(size_t size) {
    std::string s(size, 0);
    for (size_t i = 0; i < size; i++)
        s[i] = static_cast<char>(i * 7 + i / 251);
    return s;
}

std::vector<std::string> Names(const std::string& dir) {
    std::vector<std::string> names;
    for (auto& entry : std::filesystem::directory_iterator(dir))
        names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    return names;
}

// The word struct is needed in the return type because stat is also the name of the function
// called inside.
struct stat StatOf(const std::string& path) {
    struct stat st = {};
    stat(path.c_str(), &st);
    return st;
}

// Keeps the permission bits and drops the file type, so the value compares with the one given to
// chmod.
mode_t Mode(const std::string& path) {
    return StatOf(path).st_mode & 07777;
}

// Holds a scratch directory whose only file is the image, and the content that image started with.
// Tests that go through several cases call Start before each, so that no case sees what the last
// one left.
class ImageReplacementTest : public ::testing::Test {
  protected:
    void SetUp() override {
        TestResetMachine();
        image = dir.file("rotline");
        original = Pattern(70000);
        Start();
    }
    void TearDown() override {
        TestResetMachine();
    }
    // A fresh image and a program started from it.
    void Start() {
        TestResetMachine();
        WriteWholeFile(image, original);
        chmod(image.c_str(), 0751);
        TestStartProgramFrom({}, {}, image);
    }
    // Opens the image for writing, seeks to position and writes two bytes.
    uint16_t PatchTwoBytes(uint32_t position, const char* bytes, uint16_t* handle) {
        uint16_t done = 0;
        // The image is writable through this path only; its host path is refused for writing, as a
        // test below shows.
        uint16_t result = DosOpen(kRunningImageDosPath, kOpenReadWriteDenyNone, handle);
        if (result == 0)
            result = DosSeek(*handle, position);
        if (result == 0)
            result = DosWrite(*handle, bytes, 2, &done);
        if (result == 0 && done != 2)
            result = 101;
        return result;
    }
    // For tests that need no handle afterwards. The result is taken before the close, so a failing
    // close would not show here.
    uint16_t PatchTwoBytes(uint32_t position, const char* bytes) {
        uint16_t h = 0;
        uint16_t result = PatchTwoBytes(position, bytes, &h);
        DosClose(h);
        return result;
    }
    std::string Expected(uint32_t position, const char* bytes) {
        std::string s = original;
        s[position] = bytes[0];
        s[position + 1] = bytes[1];
        return s;
    }
    bool OnlyTheImage() {
        return Names(dir.path()) == std::vector<std::string>{"rotline"};
    }
    ScratchDir dir;
    std::string image, original;
};

} // namespace

TEST_F(ImageReplacementTest, AWriteReplacesTheImageWithOneThatDiffersInThoseBytes) {
    ino_t before = StatOf(image).st_ino;
    uint16_t h = 0;
    ASSERT_EQ(PatchTwoBytes(40000, "\x12\x34", &h), 0);
    EXPECT_TRUE(ReadWholeFile(image) == Expected(40000, "\x12\x34"));
    EXPECT_NE(StatOf(image).st_ino, before);
    EXPECT_EQ(Mode(image), 0751u);
    EXPECT_TRUE(OnlyTheImage());
    EXPECT_EQ(HostImageFailureReason(), ImageFailure::kNone);
    // The handle goes on at the new image, after the bytes written.
    char buffer[4];
    uint16_t done = 0;
    EXPECT_EQ(DosRead(h, buffer, 2, &done), 0);
    EXPECT_EQ(std::string(buffer, 2), original.substr(40002, 2));
    EXPECT_EQ(DosSeek(h, 39999), 0);
    EXPECT_EQ(DosRead(h, buffer, 3, &done), 0);
    EXPECT_EQ(std::string(buffer, 3), original.substr(39999, 1) + "\x12\x34");
    // And the new file is the image still: a second write, into its head, replaces it again.
    EXPECT_EQ(DosSeek(h, 8), 0);
    EXPECT_EQ(DosWrite(h, "ab", 2, &done), 0);
    EXPECT_EQ(DosSeek(h, 7), 0);
    EXPECT_EQ(DosRead(h, buffer, 4, &done), 0);
    EXPECT_EQ(std::string(buffer, 4), original.substr(7, 1) + "ab" + original.substr(10, 1));
    EXPECT_EQ(DosClose(h), 0);
    std::string twice = Expected(40000, "\x12\x34");
    twice.replace(8, 2, "ab");
    EXPECT_TRUE(ReadWholeFile(image) == twice);
    EXPECT_TRUE(OnlyTheImage());
}

TEST_F(ImageReplacementTest, AnImageWithoutWriteBitsCannotBeOpenedForWriting) {
    chmod(image.c_str(), 0555);
    uint16_t h = 0;
    EXPECT_EQ(DosOpen(kRunningImageDosPath, kOpenReadWriteDenyNone, &h), 5);
    EXPECT_EQ(HostImageFailureReason(), ImageFailure::kReadOnly);
    EXPECT_EQ(std::string(HostImageFailurePath()), image);
    EXPECT_EQ(DosOpen(kRunningImageDosPath, 0x01, &h), 5);
    ASSERT_EQ(DosOpen(kRunningImageDosPath, kOpenReadOnly, &h), 0);
    DosClose(h);
    EXPECT_TRUE(ReadWholeFile(image) == original);
}

// The image opens by its recorded path alone: by any host path, also through
// a link, it is the program's own file and no file to write.
TEST_F(ImageReplacementTest, ByAnyOtherPathTheImageIsNeverOpenedForWriting) {
    // The target is relative and so resolves inside the scratch directory.
    ASSERT_EQ(symlink("rotline", dir.file("STORE.DAT").c_str()), 0);
    for (const std::string& path : {image, dir.file("STORE.DAT")}) {
        SCOPED_TRACE(path);
        uint16_t h = 0;
        EXPECT_EQ(DosOpen(path.c_str(), kOpenReadWriteDenyNone, &h), 5);
        EXPECT_EQ(DosOpen(path.c_str(), 0x01, &h), 5);
        ASSERT_EQ(DosOpen(path.c_str(), kOpenReadOnly, &h), 0);
        DosClose(h);
    }
    EXPECT_TRUE(ReadWholeFile(image) == original);
}

TEST_F(ImageReplacementTest, WithoutARunningImageTheRecordedPathIsNoFile) {
    TestStartProgramFrom({}, {}, dir.file("missing"));
    uint16_t h = 0;
    EXPECT_EQ(DosOpen(kRunningImageDosPath, kOpenReadOnly, &h), 2);
    EXPECT_EQ(HostImageFailureReason(), ImageFailure::kNotIdentified);
}

TEST_F(ImageReplacementTest, OnlyBytesOfTheImageAreRewritten) {
    uint16_t h = 0, done = 0;
    ASSERT_EQ(DosOpen(kRunningImageDosPath, kOpenReadWriteDenyNone, &h), 0);
    // Only one byte of the image is left at 69999, and a write of two would make it grow. It is
    // refused as a whole, before a copy can be left behind.
    EXPECT_EQ(DosSeek(h, 69999), 0);
    EXPECT_EQ(DosWrite(h, "xy", 2, &done), 5);
    DosClose(h);
    EXPECT_TRUE(ReadWholeFile(image) == original);
    EXPECT_TRUE(OnlyTheImage());
}

TEST_F(ImageReplacementTest, AnyOtherFileIsWrittenInPlace) {
    std::string other = dir.file("other");
    WriteWholeFile(other, original);
    ino_t before = StatOf(other).st_ino;
    uint16_t h = 0, done = 0;
    ASSERT_EQ(DosOpen(other.c_str(), kOpenReadWriteDenyNone, &h), 0);
    EXPECT_EQ(DosSeek(h, 5), 0);
    EXPECT_EQ(DosWrite(h, "xy", 2, &done), 0);
    DosClose(h);
    EXPECT_EQ(StatOf(other).st_ino, before);
}

// A file put in the image's place in the instant between the last check and
// the swap of the names comes out of the swap, and goes back.
TEST_F(ImageReplacementTest, AFileThatTookThePlaceAtTheSwapGoesBack) {
    static std::string sImage, sOther;
    static SysFn sReal;
    sImage = image;
    sOther = Pattern(3000);
    sReal = TestOverrideSyscall(
        "renameat2",
        +[](int fromDir, const char* from, int toDir, const char* to, unsigned flags) -> int {
            if (!sOther.empty()) {
                std::string fresh = sImage + ".fresh";
                WriteWholeFile(fresh, sOther);
                rename(fresh.c_str(), sImage.c_str());
                sOther.clear();
            }
            return reinterpret_cast<int (*)(int, const char*, int, const char*, unsigned)>(sReal)(
                fromDir, from, toDir, to, flags);
        });
    EXPECT_EQ(PatchTwoBytes(10, "sw"), 5);
    TestRestoreSyscalls();
    EXPECT_EQ(HostImageFailureReason(), ImageFailure::kReplaced);
    EXPECT_TRUE(ReadWholeFile(image) == Pattern(3000));
    EXPECT_TRUE(OnlyTheImage());
}

// Each traced operation as "kind what".
std::vector<std::string> TraceSteps(const std::string& trace) {
    std::vector<std::string> steps;
    // Joins kind and argument with one space, so the text before the first space is the kind
    // again.
    for (const TracedOperation& op : ReadFaultTrace(trace))
        steps.push_back(op.kind + " " + op.what);
    return steps;
}

TEST_F(ImageReplacementTest, AFailingStepLeavesTheWholeOldOrTheWholeNewImageAndNoCopy) {
    ScratchDir traceDir;
    std::string trace = traceDir.file("trace");
    TestSetFaultTrace(trace);
    ASSERT_EQ(PatchTwoBytes(30000, "\x55\xAA"), 0);
    std::vector<std::string> steps = TraceSteps(trace);
    // The order matters. Content, owner and mode are set and synced while the copy has no name
    // yet; only then is it linked, swapped in by the rename, and the directory synced. A run cut
    // off before the link leaves no file behind.
    const std::vector<std::string> kinds = {
        "open",         "seek",          "write",       "image-read", "image-create",
        "image-write",  "image-chown",   "image-chmod", "image-sync", "image-link",
        "image-rename", "image-syncdir", "close"};
    ASSERT_EQ(steps.size(), kinds.size());
    for (size_t i = 0; i < kinds.size(); i++)
        EXPECT_EQ(steps[i].substr(0, steps[i].find(' ')), kinds[i]);
    EXPECT_EQ(steps[9], "image-link " + dir.file(".~rotline.new"));

    // Fault n hits steps[n - 1]: 2 is the seek and 12 the directory sync. The fault is set after
    // Start, just as the trace was, so both count from the open.
    for (uint32_t n = 2; n <= 12; n++) {
        Start();
        TestSetFault(n, 29);
        EXPECT_EQ(PatchTwoBytes(30000, "\x55\xAA"), 29) << steps[n - 1];
        // Only the directory sync comes after the swap. When it fails the caller still gets 29,
        // but the new image is in place and whole.
        bool renamed = steps[n - 1].substr(0, 13) == "image-syncdir";
        EXPECT_TRUE(ReadWholeFile(image) == (renamed ? Expected(30000, "\x55\xAA") : original))
            << steps[n - 1];
        EXPECT_EQ(Mode(image), 0751u);
        EXPECT_TRUE(OnlyTheImage()) << steps[n - 1];
    }
}

// The copy goes in even where the file system lacks one of the means it
// would use (unnamed files, swapping two names, a copy inside the kernel,
// locks), or a sandbox refuses the call for it.
TEST_F(ImageReplacementTest, WhereTheFileSystemLacksAMeansTheCopyStillGoesIn) {
    static int (*realOpenat)(int, const char*, int, mode_t) = nullptr;
    static int sError;
    auto noTmpfile = +[](int dirfd, const char* path, int flags, mode_t mode) -> int {
        if ((flags & O_TMPFILE) == O_TMPFILE) {
            errno = sError;
            return -1;
        }
        return realOpenat(dirfd, path, flags, mode);
    };
    auto noRename = +[](int, const char*, int, const char*, unsigned) -> int {
        errno = sError;
        return -1;
    };
    auto noKernelCopy = +[](int, off_t*, int, off_t*, size_t) -> ssize_t {
        errno = sError;
        return -1;
    };
    auto copiesNothing = +[](int, off_t*, int, off_t*, size_t) -> ssize_t { return 0; };
    auto noLocks = +[](int, int) -> int {
        errno = sError;
        return -1;
    };
    // A kernel before 6.10 links an open file by its descriptor for a process
    // with CAP_DAC_READ_SEARCH alone.
    static int (*realLinkat)(int, const char*, int, const char*, int) = nullptr;
    auto noLinkByDescriptor =
        +[](int fromDir, const char* from, int toDir, const char* to, int flags) -> int {
        if (flags & AT_EMPTY_PATH) {
            errno = sError;
            return -1;
        }
        return realLinkat(fromDir, from, toDir, to, flags);
    };
    const struct {
        const char* what;
        const char* call;
        SysFn stand;
        int error;
    } cases[] = {
        {"no unnamed files", "openat", reinterpret_cast<SysFn>(noTmpfile), EOPNOTSUPP},
        {"unnamed files refused", "openat", reinterpret_cast<SysFn>(noTmpfile), EPERM},
        {"no swapping of names", "renameat2", reinterpret_cast<SysFn>(noRename), EINVAL},
        {"no copy inside the kernel", "copy_file_range", reinterpret_cast<SysFn>(noKernelCopy),
         EXDEV},
        {"the kernel's copy refused", "copy_file_range", reinterpret_cast<SysFn>(noKernelCopy),
         EACCES},
        {"the kernel's copy copies nothing", "copy_file_range",
         reinterpret_cast<SysFn>(copiesNothing), 0},
        {"no locks", "flock", reinterpret_cast<SysFn>(noLocks), ENOLCK},
        {"no link by descriptor", "linkat", reinterpret_cast<SysFn>(noLinkByDescriptor), ENOENT},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Start();
        sError = c.error;
        SysFn real = TestOverrideSyscall(c.call, c.stand);
        if (strcmp(c.call, "openat") == 0)
            realOpenat = reinterpret_cast<int (*)(int, const char*, int, mode_t)>(real);
        if (strcmp(c.call, "linkat") == 0)
            realLinkat = reinterpret_cast<int (*)(int, const char*, int, const char*, int)>(real);
        EXPECT_EQ(PatchTwoBytes(1000, "ok"), 0)
            << static_cast<int>(HostImageFailureReason()) << " " << HostImageFailureCall();
        TestRestoreSyscalls();
        EXPECT_TRUE(ReadWholeFile(image) == Expected(1000, "ok"));
        EXPECT_EQ(Mode(image), 0751u);
        EXPECT_TRUE(OnlyTheImage());
    }
}

// A call that fails with no other way to take ends the replacement, named in
// the reason with the system's own name for its error: a refused fsync is not
// made up for by a weaker one, nor a refused link by another kind of link.
TEST_F(ImageReplacementTest, AFailedCallIsNamedWithTheSystemsReason) {
    static int sError;
    auto failing1 = +[](int) -> int {
        errno = sError;
        return -1;
    };
    auto failing2 = +[](int, mode_t) -> int {
        errno = sError;
        return -1;
    };
    auto failing5 = +[](int, const char*, int, const char*, int) -> int {
        errno = sError;
        return -1;
    };
    const struct {
        const char* call;
        SysFn stand;
        int error;
    } cases[] = {
        {"fsync", reinterpret_cast<SysFn>(failing1), EIO},
        {"fsync", reinterpret_cast<SysFn>(failing1), EPERM},
        {"fchmod", reinterpret_cast<SysFn>(failing2), EPERM},
        {"linkat", reinterpret_cast<SysFn>(failing5), EPERM},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.call) + " " + strerror(c.error));
        Start();
        sError = c.error;
        TestOverrideSyscall(c.call, c.stand);
        EXPECT_NE(PatchTwoBytes(10, "io"), 0);
        TestRestoreSyscalls();
        EXPECT_EQ(HostImageFailureReason(), ImageFailure::kCallFailed);
        EXPECT_STREQ(HostImageFailureCall(), c.call);
        EXPECT_EQ(HostImageFailureError(), static_cast<uint32_t>(c.error));
        EXPECT_TRUE(ReadWholeFile(image) == original);
        EXPECT_EQ(Mode(image), 0751u);
        EXPECT_TRUE(OnlyTheImage());
    }
}

// Each call of the replacement failing with each error a disk or the system
// gives: the program stays whole and as it was, nothing is left beside it, and
// the reason is the real one: no room (a full disk, a quota, a size limit) as
// such, a read-only file system as a folder that cannot be written, anything
// else as the call and the system's own error. (A failing fchown where the
// copy's owner is the image's already is no failure: the copy goes in.)
TEST_F(ImageReplacementTest, EachCallFailingWithEachErrorLeavesTheProgramAsItWas) {
    static int sError;
    static SysFn sRealOpenat;
    auto fail1 = +[](int) -> int {
        errno = sError;
        return -1;
    };
    auto failMode = +[](int, mode_t) -> int {
        errno = sError;
        return -1;
    };
    // Only the copy's own openat: the leftover's is a read.
    auto failCreate = +[](int dirfd, const char* path, int flags, mode_t mode) -> int {
        if ((flags & (O_CREAT | O_TMPFILE)) != 0) {
            errno = sError;
            return -1;
        }
        return reinterpret_cast<int (*)(int, const char*, int, mode_t)>(sRealOpenat)(dirfd, path,
                                                                                     flags, mode);
    };
    auto failOpen = +[](const char*, int, mode_t) -> int {
        errno = sError;
        return -1;
    };
    auto failWrite = +[](int, const void*, size_t) -> ssize_t {
        errno = sError;
        return -1;
    };
    auto failCopy = +[](int, off_t*, int, off_t*, size_t) -> ssize_t {
        errno = sError;
        return -1;
    };
    auto failLink = +[](int, const char*, int, const char*, int) -> int {
        errno = sError;
        return -1;
    };
    auto failSwap = +[](int, const char*, int, const char*, unsigned) -> int {
        errno = sError;
        return -1;
    };
    auto failList = +[](int, char*, size_t) -> ssize_t {
        errno = sError;
        return -1;
    };
    const struct {
        const char* call;
        SysFn stand;
        bool transfer; // moves the copy's bytes: no room there is a short write
        // What a failure of a trait's call costs, told with the call and its
        // error whatever the error; kNone for the calls told by their error.
        ImageFailure lost;
    } calls[] = {
        {"openat", reinterpret_cast<SysFn>(+failCreate), false, ImageFailure::kNone},
        {"copy_file_range", reinterpret_cast<SysFn>(+failCopy), true, ImageFailure::kNone},
        {"write", reinterpret_cast<SysFn>(+failWrite), true, ImageFailure::kNone},
        {"flistxattr", reinterpret_cast<SysFn>(+failList), false, ImageFailure::kAttributesLost},
        {"fchmod", reinterpret_cast<SysFn>(+failMode), false, ImageFailure::kCallFailed},
        {"fsync", reinterpret_cast<SysFn>(+fail1), false, ImageFailure::kNone},
        {"open", reinterpret_cast<SysFn>(+failOpen), false, ImageFailure::kNone},
        {"linkat", reinterpret_cast<SysFn>(+failLink), false, ImageFailure::kNone},
        {"renameat2", reinterpret_cast<SysFn>(+failSwap), false, ImageFailure::kNone},
    };
    const struct {
        int error;
        ImageFailure noRoom; // where the call moves bytes, or makes the copy
    } errors[] = {
        {ENOSPC, ImageFailure::kDiskFull}, {EDQUOT, ImageFailure::kQuotaFull},
        {EFBIG, ImageFailure::kSizeLimit}, {EAGAIN, ImageFailure::kNone},
        {ETXTBSY, ImageFailure::kNone},    {EROFS, ImageFailure::kNone},
    };
    for (const auto& call : calls) {
        for (const auto& e : errors) {
            SCOPED_TRACE(std::string(call.call) + " " + strerror(e.error));
            Start();
            sError = e.error;
            SysFn real = TestOverrideSyscall(call.call, call.stand);
            if (strcmp(call.call, "openat") == 0)
                sRealOpenat = real;
            uint16_t h = 0, done = 9;
            ASSERT_EQ(DosOpen(kRunningImageDosPath, kOpenReadWriteDenyNone, &h), 0);
            ASSERT_EQ(DosSeek(h, 1000), 0);
            uint16_t result = DosWrite(h, "ef", 2, &done);
            DosClose(h);
            TestRestoreSyscalls();
            EXPECT_TRUE(result != 0 || done == 0);
            EXPECT_TRUE(ReadWholeFile(image) == original);
            EXPECT_EQ(Mode(image), 0751u);
            EXPECT_TRUE(OnlyTheImage());
            ImageFailure reason = HostImageFailureReason();
            if (call.lost != ImageFailure::kNone) {
                EXPECT_EQ(reason, call.lost);
                EXPECT_STREQ(HostImageFailureCall(), call.call);
                EXPECT_EQ(HostImageFailureError(), static_cast<uint32_t>(e.error));
            } else if (call.transfer && e.noRoom != ImageFailure::kNone) {
                // A short write, as DOS reports one.
                EXPECT_EQ(result, 0);
                EXPECT_EQ(done, 0);
                EXPECT_EQ(reason, e.noRoom);
            } else if (e.noRoom != ImageFailure::kNone) {
                EXPECT_EQ(reason, e.noRoom);
            } else if (e.error == EROFS) {
                EXPECT_EQ(reason, ImageFailure::kFolderReadOnly);
            } else {
                EXPECT_NE(reason, ImageFailure::kNone);
                EXPECT_STREQ(HostImageFailureCall(), call.call);
                EXPECT_EQ(HostImageFailureError(), static_cast<uint32_t>(e.error));
            }
        }
    }
}

// What a killed run left under the copy's name (a file of a copy's mode and
// owner, empty or this program but for the bytes a run patches, whole or cut
// short; or the program itself) is removed; a live run's copy (held) is waited
// for and left alone; anything else there is not touched, nor anything a link
// there leads to.
TEST_F(ImageReplacementTest, TheCopysNameIsTakenOnlyFromADeadRun) {
    const std::string name = dir.file(".~rotline.new");
    ScratchDir elsewhere;
    const std::string outside = elsewhere.file("rotline");
    enum Make { kFile, kHardLinkOfImage, kSymlinkOutside };
    const struct {
        const char* what;
        std::string bytes;
        mode_t mode;
        Make make;
        bool removed;
    } leftovers[] = {
        {"a dead run's whole copy", Expected(10, "zz"), 0751, kFile, true},
        {"a dead run's copy before its mode was set", Expected(10, "zz"), 0600, kFile, true},
        {"the old image a dead run swapped out", original, 0751, kFile, true},
        {"a dead run's copy cut short", Expected(10, "zz").substr(0, 50000), 0600, kFile, true},
        {"an empty copy of a run killed as it made it", "", 0600, kFile, true},
        {"the program itself, linked under the name", "", 0, kHardLinkOfImage, true},
        {"an empty file of another mode", "", 0644, kFile, false},
        {"the program, of another mode", original, 0644, kFile, false},
        {"a user's file", "a user's own notes", 0600, kFile, false},
        {"the program's headers alone", original.substr(0, 100), 0600, kFile, false},
        {"the program with other bytes changed", Expected(12, "zz"), 0600, kFile, false},
        {"the program with more behind it", original + "x", 0600, kFile, false},
        {"a link to the program in another directory", original, 0600, kSymlinkOutside, false},
        {"a link to an empty file in another directory", "", 0600, kSymlinkOutside, false},
    };
    for (const auto& c : leftovers) {
        SCOPED_TRACE(c.what);
        Start();
        if (c.make == kHardLinkOfImage) {
            ASSERT_EQ(link(image.c_str(), name.c_str()), 0);
        } else {
            const std::string& at = c.make == kSymlinkOutside ? outside : name;
            WriteWholeFile(at, c.bytes);
            chmod(at.c_str(), c.mode);
            if (c.make == kSymlinkOutside) {
                ASSERT_EQ(symlink(outside.c_str(), name.c_str()), 0);
            }
        }
        EXPECT_EQ(PatchTwoBytes(10, "d1"), c.removed ? 0 : 5);
        EXPECT_TRUE(ReadWholeFile(image) == (c.removed ? Expected(10, "d1") : original));
        if (c.removed) {
            EXPECT_TRUE(OnlyTheImage());
        } else {
            EXPECT_EQ(HostImageFailureReason(), ImageFailure::kPlaceTaken);
            EXPECT_TRUE(ReadWholeFile(name) == c.bytes);
        }
        if (c.make == kSymlinkOutside) {
            EXPECT_TRUE(ReadWholeFile(outside) == c.bytes);
        }
        unlink(name.c_str());
        unlink(outside.c_str());
    }

    // A live run holds its copy through a descriptor for reading alone.
    Start();
    WriteWholeFile(name, "a live run's copy");
    int pipeFds[2];
    ASSERT_EQ(pipe(pipeFds), 0);
    pid_t holder = fork();
    if (holder == 0) {
        int fd = open(name.c_str(), O_RDONLY);
        flock(fd, LOCK_SH);
        char c = 'x';
        ssize_t ignored = write(pipeFds[1], &c, 1);
        (void)ignored;
        pause();
        _exit(0);
    }
    char c = 0;
    ASSERT_EQ(read(pipeFds[0], &c, 1), 1);
    EXPECT_EQ(PatchTwoBytes(10, "d2"), 5);
    EXPECT_EQ(HostImageFailureReason(), ImageFailure::kBusy);
    kill(holder, SIGKILL);
    waitpid(holder, nullptr, 0);
    close(pipeFds[0]);
    close(pipeFds[1]);
    EXPECT_TRUE(ReadWholeFile(image) == original);
    EXPECT_EQ(ReadWholeFile(name), "a live run's copy");
    unlink(name.c_str());

    Start();
    ASSERT_EQ(mkdir(name.c_str(), 0755), 0);
    EXPECT_EQ(PatchTwoBytes(10, "d3"), 5);
    EXPECT_EQ(HostImageFailureReason(), ImageFailure::kPlaceTaken);
    EXPECT_EQ(std::string(HostImageFailurePath()), name);
    EXPECT_TRUE(ReadWholeFile(image) == original);
    EXPECT_TRUE(std::filesystem::is_directory(name));
    rmdir(name.c_str());
}

// A run that finds a copy under the name tests whether its run lives; if that
// run swaps the copy in meanwhile, the program at the name still starts: the
// test holds no descriptor open for writing, which would make it "busy".
TEST_F(ImageReplacementTest, ACopyTestedByAWaitingRunCanStillBeStarted) {
    static std::string sCopy, sStarted;
    static int sStartedExit;
    static SysFn sReal;
    sCopy = dir.file(".~rotline.new");
    sStarted = dir.file("started");
    sStartedExit = -1;
    WriteWholeFile(sCopy, ReadWholeFile("/bin/true"));
    chmod(sCopy.c_str(), 0600);
    sReal = TestOverrideSyscall(
        "openat", +[](int dirfd, const char* path, int flags, mode_t mode) -> int {
            int fd = reinterpret_cast<int (*)(int, const char*, int, mode_t)>(sReal)(dirfd, path,
                                                                                     flags, mode);
            if (fd >= 0 && sStartedExit < 0 && (flags & O_CREAT) == 0 &&
                strcmp(path, ".~rotline.new") == 0) {
                chmod(sCopy.c_str(), 0755);
                rename(sCopy.c_str(), sStarted.c_str());
                pid_t child = fork();
                if (child == 0) {
                    execl(sStarted.c_str(), "started", static_cast<char*>(nullptr));
                    _exit(errno == ETXTBSY ? 126 : 127);
                }
                int status = 0;
                waitpid(child, &status, 0);
                sStartedExit = WIFEXITED(status) ? WEXITSTATUS(status) : 128;
            }
            return fd;
        });
    PatchTwoBytes(10, "tb");
    TestRestoreSyscalls();
    EXPECT_EQ(sStartedExit, 0) << "126: the program was busy";
    unlink(sStarted.c_str());
}

TEST_F(ImageReplacementTest, ALongNameGetsACopyNameThatFits) {
    // ".~" and ".new" add 6 characters to the image's name, which makes 256 here, one over the
    // usual limit of 255. The name of the copy has to be shortened.
    std::string longName(250, 'n');
    // Removes the image made by SetUp, so the final listing holds the long name alone.
    unlink(image.c_str());
    image = dir.file(longName);
    Start();
    EXPECT_EQ(PatchTwoBytes(10, "ln"), 0);
    EXPECT_TRUE(ReadWholeFile(image) == Expected(10, "ln"));
    EXPECT_EQ(Names(dir.path()), std::vector<std::string>{longName});
}

TEST_F(ImageReplacementTest, AFullDiskIsAShortWriteAndLeavesNothingBehind) {
    TestOverrideSyscall(
        "write", +[](int, const void*, size_t count) -> ssize_t {
            if (count < 4096)
                return static_cast<ssize_t>(count);
            errno = ENOSPC;
            return -1;
        });
    TestOverrideSyscall(
        "copy_file_range", +[](int, off_t*, int, off_t*, size_t) -> ssize_t {
            errno = ENOSPC;
            return -1;
        });
    uint16_t h = 0, done = 9;
    ASSERT_EQ(DosOpen(kRunningImageDosPath, kOpenReadWriteDenyNone, &h), 0);
    EXPECT_EQ(DosWrite(h, "qq", 2, &done), 0);
    EXPECT_EQ(done, 0);
    EXPECT_EQ(HostImageFailureReason(), ImageFailure::kDiskFull);
    EXPECT_TRUE(ReadWholeFile(image) == original);
    EXPECT_TRUE(OnlyTheImage());
}

TEST_F(ImageReplacementTest, ABreakDuringTheReplacementWaitsUntilTheImageIsWhole) {
    // The child process takes the handler and the exit code 255, and the parent then reads the
    // files it left. If the signal were lost, the child would end with 0 and the test would fail.
    EXPECT_EXIT(
        {
            signal(
                SIGINT, +[](int) { _exit(255); });
            TestOverrideSyscall(
                "fsync", +[](int fd) -> int {
                    // Raised before the copy is linked or swapped in. A handler run at once would
                    // leave the old image, so the new content below proves that the signal waited.
                    raise(SIGINT);
                    return fsync(fd);
                });
            PatchTwoBytes(20000, "\x01\x02");
            _exit(0);
        },
        ::testing::ExitedWithCode(255), "");
    EXPECT_TRUE(ReadWholeFile(image) == Expected(20000, "\x01\x02"));
    EXPECT_TRUE(OnlyTheImage());
}

// The constant's bytes as the file holds them, found from its link-time address
// through the program headers of the running executable.
static const char kProbe[17] = "probe-8c1f3e07a2";

TEST(LinkAddressTest, TheLinkTimeAddressLeadsToTheBytesInTheExecutableFile) {
    // Starts at 1 so that the 0 expected below must have been stored by the call.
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
        // Takes the highest byte first, so that the byte at the lowest address ends up lowest, as
        // in a little-endian file.
        for (int i = 7; i >= 0; i--)
            v = v << 8 | static_cast<uint8_t>(exe[at + static_cast<size_t>(i)]);
        return v;
    };
    uint64_t phoff = u64(0x20);
    uint16_t phentsize = u16(0x36), phnum = u16(0x38);
    bool found = false;
    for (uint16_t i = 0; i < phnum; i++) {
        size_t ph = static_cast<size_t>(phoff) + i * static_cast<size_t>(phentsize);
        uint32_t type = u16(ph);
        uint64_t offset = u64(ph + 8), vaddr = u64(ph + 16), filesz = u64(ph + 32);
        // The size in the file is used, not the one in memory, so the probe must really be stored
        // there. The sum with sizeof is made in 64 bits and cannot wrap.
        if (type == 1 && address >= vaddr && address + sizeof kProbe <= vaddr + filesz) {
            // The distance from the segment's start is the same in memory and in the file: address
            // 0x2050 in a segment with vaddr 0x2000 and offset 0x1000 is at 0x1050. The 16
            // characters are compared without the NUL.
            EXPECT_EQ(exe.substr(static_cast<size_t>(offset + (address - vaddr)), 16),
                      std::string(kProbe, 16));
            found = true;
        }
    }
    EXPECT_TRUE(found);
}
