#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "common/openmode.h"
#include "selfupdate/layout.h"
#include "selfupdate/selfupdate.h"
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

std::vector<size_t> Differences(const std::string& a, const std::string& b) {
    std::vector<size_t> at;
    for (size_t i = 0; i < a.size() && i < b.size(); i++)
        if (a[i] != b[i])
            at.push_back(i);
    return at;
}

// PersistConstant on a copy of this test program, named as the running
// executable in the environment block: the same ELF layout, but a plain file.
class PersistIntoCopy : public EnvironmentBlock {
  protected:
    void SetUp() override {
        EnvironmentBlock::SetUp();
        OpenMode = 0x42;
        original_ = ReadWholeFile(OwnImagePath());
        WriteWholeFile(copy(), original_);
        NamePath(copy());
    }
    void TearDown() override {
        gSetting = 0x0BADCAFE;
        OpenMode = 2;
        EnvironmentBlock::TearDown();
    }
    void NamePath(const std::string& path) {
        Lay({"RL=/data"}, path + '\0');
    }
    std::string copy() const {
        return dir_.file("copy");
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

    // Fewer bytes than the constant has: only those.
    gSetting = 0x000000AA;
    ASSERT_EQ(PersistConstant(&gSetting, 1), 0);
    EXPECT_EQ(ReadWholeFile(copy()).substr(changed[0], 4), "\xAA\x22\x33\x44");
}

TEST_F(PersistIntoCopy, NoBytesToWriteLeavesTheFileAsItWas) {
    gSetting = 0x44332211;
    EXPECT_EQ(PersistConstant(&gSetting, 0), 0);
    EXPECT_TRUE(ReadWholeFile(copy()) == original_);
}

TEST_F(PersistIntoCopy, EveryFailureBeforeTheWriteLeavesTheFileAsItWas) {
    struct Case {
        const char* what;
        std::string file; // empty: the copy itself
        mode_t mode;
        uint16_t result;
    };
    const Case cases[] = {
        {"no write bit, even for root", "", 0555, 5},
        {"not an executable this program knows", "#!/bin/sh\nexit 0\n" + std::string(100, '#'),
         0755, kInvalidFormat},
        {"shorter than an ELF header", original_.substr(0, 40), 0755, kShortRead},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string content = c.file.empty() ? original_ : c.file;
        WriteWholeFile(copy(), content);
        ASSERT_EQ(chmod(copy().c_str(), c.mode), 0);
        gSetting = 0x44332211;
        EXPECT_EQ(PersistConstant(&gSetting, 4), c.result);
        EXPECT_TRUE(ReadWholeFile(copy()) == content);
        ASSERT_EQ(chmod(copy().c_str(), 0644), 0);
    }
}

TEST_F(PersistIntoCopy, AMissingFileIsTheOpensResult) {
    NamePath(dir_.file("gone"));
    EXPECT_EQ(PersistConstant(&gSetting, 4), 2);
    NamePath(dir_.file("no-such-dir/rotline"));
    EXPECT_EQ(PersistConstant(&gSetting, 4), 3);
    EXPECT_FALSE(FileExists(dir_.file("gone")));
}

// With no path there is no file of ours: file not found, and nothing opened.
TEST_F(PersistIntoCopy, NoPathIsFileNotFound) {
    Lay({"RL=/data"}, std::string("\0", 1));
    EXPECT_EQ(PersistConstant(&gSetting, 4), 2);
    EXPECT_TRUE(ReadWholeFile(copy()) == original_);
}

} // namespace
