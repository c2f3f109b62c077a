// A record write that the system stops part-way: a file-size limit and a full
// file system. The run writes only the text field's bytes, so that nothing
// else of the record can be torn, and puts back what a short write changed.
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <unistd.h>

#include <fstream>
#include <string>

#include "scenario.h"

namespace {

const char* const kPrlimit = "/usr/bin/prlimit";

TEST(PartialWrite, AFileSizeLimitInsideTheFieldLeavesTheRecordAsItWas) {
    if (access(kPrlimit, X_OK) != 0)
        GTEST_SKIP() << "no prlimit";
    struct Case {
        int limit;    // bytes from the file's start that may be written
        int exitCode; // 3: the index cannot be stored under the limit either
    };
    // The length byte is at 1297 and the text follows it: a limit at it lets
    // nothing out, one inside the field part of it, one behind it all.
    const Case cases[] = {
        {1297, kExitFatal}, {1300, kExitFatal}, {1330, kExitFatal}, {1400, kExitNotStored}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.limit);
        // The program as it ships: the limit would cut the test build's screen dump.
        Scenario s(ROTLINE_SHIPPED_BIN);
        s.WriteList("a new line that is long enough to pass the limit\r\n");
        std::string before = MakeTargetRecord(512, "the old text of the field");
        s.WriteTarget(before);
        std::string exe = s.ExeBytes();
        RunResult r =
            s.RunCopy(kPrlimit, {"--fsize=" + std::to_string(c.limit), "--", s.Exe(), "1"});
        if (c.exitCode == kExitFatal) {
            EXPECT_EQ(r.exitCode, kExitFatal);
            EXPECT_NE(r.out.find(ErrorRow(TargetFailure("MsgWriteFail"))), std::string::npos)
                << r.out;
            EXPECT_TRUE(SameBytes(s.Target(), before));
            EXPECT_EQ(r.out.find("damaged"), std::string::npos) << r.out;
        } else {
            EXPECT_EQ(r.exitCode, c.exitCode) << r.out;
            EXPECT_EQ(SlotText(s.Target()), "a new line that is long enough to pass the limit");
            std::string after = s.Target();
            EXPECT_TRUE(SameBytes(after.substr(0, 1297), before.substr(0, 1297)));
            EXPECT_TRUE(SameBytes(after.substr(1358), before.substr(1358)));
        }
        EXPECT_TRUE(SameBytes(s.ExeBytes(), exe));
    }
}

// The whole record used to go out, and on a full file system its write into
// a hole failed part-way after the field had changed.
TEST(PartialWrite, ASparseTargetOnAFullFileSystemGetsItsField) {
    Scenario s;
    std::string mountPoint = s.DataDir();
    if (mount("tmpfs", mountPoint.c_str(), "tmpfs", 0, "size=64k") != 0)
        GTEST_SKIP() << "no tmpfs mount here";
    struct Unmount {
        std::string at;
        ~Unmount() {
            umount2(at.c_str(), MNT_DETACH);
        }
    } unmount{mountPoint};

    // The record's first block only: bytes 4096 to 6330 are a hole.
    std::string record = MakeTargetRecord(512, "the old text of the field");
    {
        std::ofstream target(s.TargetPath(), std::ios::binary);
        target.write(record.data(), 4096);
    }
    ASSERT_EQ(truncate(s.TargetPath().c_str(), static_cast<off_t>(record.size())), 0);
    {
        std::ofstream filler(mountPoint + "/filler", std::ios::binary);
        std::string block(4096, 'f');
        for (int i = 0; i < 64 && filler.write(block.data(), block.size()); i++)
            filler.flush();
    }
    std::string expected = record.substr(0, 4096) + std::string(record.size() - 4096, '\0');
    ASSERT_TRUE(SameBytes(s.Target(), expected));

    s.WriteList("new\r\n");
    RunResult r = s.Run({"1"});
    EXPECT_TRUE(ShowsCompletion(s, r));
    expected[1297] = 3;
    expected.replace(1298, 3, "new");
    EXPECT_TRUE(SameBytes(s.Target(), expected));
}

} // namespace
