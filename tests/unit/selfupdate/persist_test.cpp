#include <errno.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "common/openmode.h"
#include "selfupdate/layout.h"
#include "selfupdate/selfupdate.h"
#include "support/bytes.h"
#include "support/fault_trace.h"
#include "support/scratch.h"
#include "unit/selfupdate/environment_block.h"

namespace {

uint32_t gSetting = 0x0BADCAFE;

std::string OwnImagePath() {
    char path[4096];
    ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    EXPECT_GT(n, 0);
    return std::string(path, n > 0 ? static_cast<size_t>(n) : 0);
}

std::set<std::string> Entries(const std::string& dir) {
    std::set<std::string> names;
    for (auto& entry : std::filesystem::directory_iterator(dir))
        names.insert(entry.path().filename());
    return names;
}

// PersistConstant as the program runs it, with a copy of this test program as
// the running executable: the same ELF layout, in a scratch directory.
class PersistIntoCopy : public EnvironmentBlock {
  protected:
    void SetUp() override {
        std::filesystem::create_directory(dir_.file("bin"));
        original_ = ReadWholeFile(OwnImagePath());
        Restart(original_, 0755);
    }
    void TearDown() override {
        gSetting = 0x0BADCAFE;
        OpenMode = 2;
        EnvironmentBlock::TearDown();
    }
    // A fresh machine, run from the copy holding content; the record update has
    // left the open mode at read/write, deny none.
    void Restart(const std::string& content, mode_t mode) {
        // Made anew: a copy left read-only before is not one an ordinary user may rewrite.
        std::filesystem::remove(copy());
        WriteWholeFile(copy(), content);
        EXPECT_EQ(chmod(copy().c_str(), mode), 0);
        StartFrom({"RL=/data"}, copy());
        OpenMode = 0x42;
    }
    std::string copy() const {
        return dir_.file("bin/rotline");
    }
    // Nothing but the program itself: no file left behind by its replacement.
    bool OnlyTheProgram() const {
        return Entries(dir_.file("bin")) == std::set<std::string>{"rotline"};
    }
    bool CopyUnchanged() const {
        return ReadWholeFile(copy()) == original_;
    }

    ScratchDir dir_;
    std::string original_;
};

TEST_F(PersistIntoCopy, WritesTheConstantsBytesWhereTheyWereLoadedFrom) {
    gSetting = 0x44332211;
    ASSERT_EQ(PersistConstant(&gSetting, 4), 0);
    std::string after = ReadWholeFile(copy());
    ASSERT_EQ(after.size(), original_.size());
    std::vector<size_t> changed = Differences(original_, after);
    ASSERT_EQ(changed.size(), 4u);
    EXPECT_EQ(changed[3], changed[0] + 3);
    EXPECT_EQ(after.substr(changed[0], 4), "\x11\x22\x33\x44");
    EXPECT_EQ(original_.substr(changed[0], 4), "\xFE\xCA\xAD\x0B");
    EXPECT_TRUE(OnlyTheProgram());

    // Fewer bytes than the variable has: only those, into the file as it is now.
    gSetting = 0x000000AA;
    ASSERT_EQ(PersistConstant(&gSetting, 1), 0);
    EXPECT_EQ(ReadWholeFile(copy()).substr(changed[0], 4), "\xAA\x22\x33\x44");
}

TEST_F(PersistIntoCopy, NoBytesToWriteLeavesTheFileAsItWas) {
    gSetting = 0x44332211;
    EXPECT_EQ(PersistConstant(&gSetting, 0), 0);
    EXPECT_TRUE(CopyUnchanged());
    EXPECT_TRUE(OnlyTheProgram());
}

TEST_F(PersistIntoCopy, AFileThatCannotTakeTheBytesStaysAsItWas) {
    struct Case {
        const char* what;
        std::string content; // empty: the copy of this program
        mode_t mode;
        uint16_t result;
    };
    const Case cases[] = {
        {"no write bit, even for root", "", 0555, 5},
        {"not an executable of this format", "#!/bin/sh\nexit 0\n" + std::string(100, '#'), 0755,
         kDosInvalidFormat},
        {"shorter than the format's header", original_.substr(0, 40), 0755, kShortRead},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string content = c.content.empty() ? original_ : c.content;
        Restart(content, c.mode);
        gSetting = 0x44332211;
        EXPECT_EQ(PersistConstant(&gSetting, 4), c.result);
        EXPECT_TRUE(ReadWholeFile(copy()) == content);
        EXPECT_TRUE(OnlyTheProgram());
    }
}

// A program file that cannot be identified records no path: file not found,
// and nothing opened, not even a device.
TEST_F(PersistIntoCopy, NoIdentifiedFileIsFileNotFoundAndTouchesNothing) {
    for (const std::string& start :
         {dir_.file("gone"), dir_.file("no-such-dir/rotline"), std::string("/dev/null")}) {
        SCOPED_TRACE(start);
        StartFrom({"RL=/data"}, start);
        EXPECT_EQ(Path(), "");
        EXPECT_EQ(PersistConstant(&gSetting, 4), 2);
        EXPECT_EQ(TestFileOperationCount(), 0u);
    }
    Start({"RL=/data"}, "");
    EXPECT_EQ(PersistConstant(&gSetting, 4), 2);
    EXPECT_EQ(TestFileOperationCount(), 0u);
    EXPECT_TRUE(CopyUnchanged());
    EXPECT_TRUE(OnlyTheProgram());
}

ssize_t DiskFull(int, const void*, size_t) {
    errno = ENOSPC;
    return -1;
}

TEST_F(PersistIntoCopy, AShortWriteIs101) {
    TestOverrideSyscall("write", &DiskFull);
    gSetting = 0x44332211;
    EXPECT_EQ(PersistConstant(&gSetting, 4), 101);
    TestRestoreSyscalls();
    EXPECT_TRUE(CopyUnchanged());
    EXPECT_TRUE(OnlyTheProgram());
}

std::vector<std::string> TracedKinds(const std::string& path) {
    std::vector<std::string> kinds;
    for (const TracedOperation& op : ReadFaultTrace(path))
        kinds.push_back(op.kind);
    return kinds;
}

// Each operation of a call fails in turn: the first failure is the result, the
// file is closed whenever it was opened, and the close itself changes nothing.
TEST_F(PersistIntoCopy, TheFirstFailureIsTheResultAndTheFileIsAlwaysClosed) {
    const uint16_t kFailure = 31;
    std::string trace = dir_.file("trace");
    TestSetFaultTrace(trace);
    gSetting = 0x44332211;
    ASSERT_EQ(PersistConstant(&gSetting, 4), 0);
    std::vector<std::string> steps = TracedKinds(trace);
    std::filesystem::remove(trace);
    ASSERT_GE(steps.size(), 5u);
    EXPECT_EQ(steps.front(), "open");
    EXPECT_EQ(steps.back(), "close");
    std::string replaced = ReadWholeFile(copy());

    bool renamed = false;
    for (uint32_t n = 1; n <= steps.size(); n++) {
        const std::string& kind = steps[n - 1];
        SCOPED_TRACE(std::to_string(n) + " " + kind);
        Restart(original_, 0755);
        TestSetFaultTrace(trace);
        TestSetFault(n, kFailure);
        // A failed close counts too: DOS may find the disk failing only then.
        EXPECT_EQ(PersistConstant(&gSetting, 4), kFailure);
        std::vector<std::string> done = TracedKinds(trace);
        std::filesystem::remove(trace);
        // Every operation up to the failing one, then the close unless it failed.
        ASSERT_EQ(done.size(), n == 1 || kind == "close" ? n : n + 1);
        if (n > 1) {
            EXPECT_EQ(done.back(), "close");
        }
        EXPECT_TRUE(ReadWholeFile(copy()) == (renamed ? replaced : original_));
        EXPECT_TRUE(OnlyTheProgram());
        if (kind == "image-rename")
            renamed = true;
    }
    std::filesystem::remove(trace);
}

} // namespace
