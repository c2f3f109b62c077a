// A copy with more rights than its user (setuid, setgid, file capabilities)
// reads the list and writes the target only as that user could: a symbolic
// link to a file the user may not touch gets the run no further than the
// user's own open would, and the user's own files still work.
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "scenario.h"

namespace {

constexpr uid_t kNobody = 65534;
const char* const kSecret = "secret\r\nline of root\r\n";

enum class Copy { kSetuid, kSetgid, kCapability };
enum class Link { kNone, kList, kTarget };

struct RightsCase {
    const char* what;
    Copy copy;
    Link link; // which of the user's files points at the file only root may touch
};

const RightsCase kCases[] = {
    {"setuid, the list a link to root's file", Copy::kSetuid, Link::kList},
    {"setuid, the target a link to root's file", Copy::kSetuid, Link::kTarget},
    {"setgid, the list a link to root's file", Copy::kSetgid, Link::kList},
    {"setgid, the target a link to root's file", Copy::kSetgid, Link::kTarget},
    {"capability, the target a link to root's file", Copy::kCapability, Link::kTarget},
    {"setuid, the user's own files", Copy::kSetuid, Link::kNone},
    {"setgid, the user's own files", Copy::kSetgid, Link::kNone},
};

// The place given to nobody but the program copy, which stays root's with the
// rights of its case. Root's file lies elsewhere, in a directory anyone may
// pass through, readable and writable by root and its group only.
testing::AssertionResult GiveToNobody(const Scenario& s, const RightsCase& c,
                                      const std::string& secret) {
    for (const std::string& dir : {s.dir.path(), s.DataDir()})
        if (chmod(dir.c_str(), 0755) != 0)
            return testing::AssertionFailure() << "chmod " << dir;
    for (const std::string& file : {s.ListPath(), s.TargetPath(), s.DataDir()})
        if (lchown(file.c_str(), kNobody, kNobody) != 0)
            return testing::AssertionFailure() << "chown " << file;
    if (c.link != Link::kNone) {
        std::string link = c.link == Link::kList ? s.ListPath() : s.TargetPath();
        std::filesystem::remove(link);
        if (symlink(secret.c_str(), link.c_str()) != 0 ||
            lchown(link.c_str(), kNobody, kNobody) != 0)
            return testing::AssertionFailure() << "symlink " << link;
    }
    if (c.copy == Copy::kCapability)
        return ShellOutput("/usr/sbin/setcap cap_dac_override+ep " + ShellQuoted(s.Exe()) +
                           " && echo ok") == "ok\n"
                   ? testing::AssertionSuccess()
                   : testing::AssertionFailure() << "setcap failed";
    if (chmod(s.Exe().c_str(), c.copy == Copy::kSetuid ? 04755 : 02755) != 0)
        return testing::AssertionFailure() << "chmod " << s.Exe();
    return testing::AssertionSuccess();
}

} // namespace

TEST(FileRights, ACopyWithMoreRightsThanItsUserUsesTheUsersOwn) {
    if (geteuid() != 0)
        GTEST_SKIP() << "needs root to make setuid copies";
#if defined(ROTLINE_SANITIZED)
    GTEST_SKIP() << "the leak check cannot run in a process the kernel made undumpable";
#endif
    ScratchDir root;
    std::string secret = root.file("secret");
    std::string secretTarget = MakeTargetRecord(512, "root's own");
    for (const RightsCase& c : kCases) {
        SCOPED_TRACE(c.what);
        if (c.copy == Copy::kCapability && !FileExists("/usr/sbin/setcap"))
            continue;
        Scenario s(ROTLINE_SHIPPED_BIN);
        s.WriteList("alpha\r\nbeta\r\n");
        s.WriteTarget(MakeTargetRecord());
        WriteWholeFile(secret, c.link == Link::kList ? kSecret : secretTarget);
        ASSERT_EQ(chmod(secret.c_str(), 0660), 0);
        ASSERT_EQ(chmod(root.path().c_str(), 0711), 0);
        ASSERT_TRUE(GiveToNobody(s, c, secret));

        RunResult r = s.RunCopy("/usr/bin/setpriv",
                                {"--reuid=65534", "--regid=65534", "--clear-groups", s.Exe()});
        if (c.link == Link::kNone) {
            EXPECT_NE(r.exitCode, kExitFatal) << r.out;
            EXPECT_EQ(SlotText(s.Target()), "beta");
            continue;
        }
        EXPECT_EQ(r.exitCode, kExitFatal) << r.out;
        EXPECT_NE(r.out.find(c.link == Link::kList ? "ROTLINE.LST" : "STORE.DAT"),
                  std::string::npos)
            << r.out;
        EXPECT_EQ(ReadWholeFile(secret), c.link == Link::kList ? kSecret : secretTarget);
        if (c.link == Link::kList) {
            EXPECT_EQ(SlotText(s.Target()), "OLD") << "root's line reached the user's file";
        }
    }
}
