// The index carried from run to run inside the rotline executable itself, as
// it ships.
#include <errno.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <array>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "catalogue_texts.h"
#include "support/bytes.h"
#include "support/run_place.h"
#include "support/target_record.h"

namespace fs = std::filesystem;

namespace {

constexpr uint16_t kBuiltInIndex = 2;

std::string DosLines(const std::vector<std::string>& lines) {
    std::string text;
    for (auto& line : lines)
        text += line + "\r\n";
    return text;
}

std::string LineName(int n) {
    return "line " + std::to_string(n);
}

struct stat StatOf(const std::string& path) {
    struct stat st {};
    EXPECT_EQ(lstat(path.c_str(), &st), 0) << path;
    return st;
}

// The shipped program in a directory of its own; the list and the target in
// another, current and named by RL for every run.
class Place : public RunPlace {
  public:
    explicit Place(const std::vector<std::string>& lines)
        : RunPlace(ROTLINE_SHIPPED_BIN, {"bin", "work", "work"}) {
        env = {{"RL", RunDir()}};
        WriteList(DosLines(lines));
        WriteTarget(MakeTargetRecord(512, "old text"));
    }
};

std::vector<std::string> NumberedLines(int count) {
    std::vector<std::string> lines{"; the list of this test"};
    for (int n = 1; n <= count; n++)
        lines.push_back(LineName(n));
    return lines;
}

// Where the built program keeps its index: found by a run that changes both of
// its bytes (2 becomes 256). Every test then checks its runs against it.
size_t IndexPosition() {
    static size_t position = [] {
        IndexPlace index = FindIndexPlace(ROTLINE_SHIPPED_BIN);
        if (!index.found)
            return size_t{0};
        EXPECT_EQ(WordAt(ReadWholeFile(ROTLINE_SHIPPED_BIN), index.offset), kBuiltInIndex);
        return index.offset;
    }();
    return position;
}

// The executable after a run is the one before it with at most the index's two
// bytes changed, and they hold `stored`.
void ExpectIndexStored(const std::string& before, const std::string& after, uint16_t stored) {
    ASSERT_EQ(after.size(), before.size());
    size_t at = IndexPosition();
    for (size_t i : Differences(before, after))
        EXPECT_TRUE(i == at || i == at + 1) << "byte " << i << " changed";
    EXPECT_EQ(WordAt(after, at), stored);
}

TEST(SelfUpdate, AFirstRunChangesExactlyTheIndexBytes) {
    EXPECT_NE(IndexPosition(), 0u);
}

TEST(SelfUpdate, SuccessiveRunsWalkTheListAndWrapAround) {
    Place place({"; three usable lines", "line 1", "", "line 2", " not this one", "line 3"});
    ASSERT_EQ(chmod(place.Exe().c_str(), 0751), 0);
    const bool root = geteuid() == 0;
    if (root) {
        ASSERT_EQ(chown(place.Exe().c_str(), 1234, 5678), 0);
    }
    std::set<std::string> binEntries = Entries(place.ProgramDir());
    std::set<std::string> workEntries = Entries(place.RunDir());

    struct Step {
        std::vector<std::string> args;
        int line;
        uint16_t stored;
    };
    // The first run starts the walk at line 1; the built-in index would start it at 2.
    const Step steps[] = {{{"1"}, 1, 2}, {{}, 2, 3}, {{}, 3, 4}, {{}, 1, 2}, {{}, 2, 3}};
    std::string before = ReadWholeFile(place.Exe());
    for (const Step& step : steps) {
        SCOPED_TRACE("run writing " + LineName(step.line));
        RunResult run = place.Run(step.args);
        EXPECT_EQ(run.exitCode, 0) << run.out;
        EXPECT_EQ(SlotText(place.Target()), LineName(step.line));
        std::string after = ReadWholeFile(place.Exe());
        ExpectIndexStored(before, after, step.stored);
        struct stat st = StatOf(place.Exe());
        EXPECT_EQ(st.st_mode & 07777, 0751u);
        if (root) {
            EXPECT_EQ(st.st_uid, 1234u);
            EXPECT_EQ(st.st_gid, 5678u);
        }
        EXPECT_EQ(Entries(place.ProgramDir()), binEntries);
        EXPECT_EQ(Entries(place.RunDir()), workEntries);
        before = after;
    }
}

TEST(SelfUpdate, EveryCopyKeepsItsOwnIndex) {
    Place place(NumberedLines(5));
    std::string renamed = place.ProgramDir() + "/other-name";
    std::string elsewhere = place.dir.file("elsewhere/rotline");
    fs::create_directory(place.dir.file("elsewhere"));
    CopyFile(place.Exe(), renamed);
    CopyFile(place.Exe(), elsewhere);
    std::string pristine = ReadWholeFile(place.Exe());

    ASSERT_EQ(place.Run().exitCode, 0);
    EXPECT_EQ(SlotText(place.Target()), LineName(kBuiltInIndex));
    ASSERT_EQ(place.Run().exitCode, 0);
    EXPECT_EQ(SlotText(place.Target()), LineName(3));
    ExpectIndexStored(pristine, ReadWholeFile(place.Exe()), 4);
    EXPECT_TRUE(ReadWholeFile(renamed) == pristine);
    EXPECT_TRUE(ReadWholeFile(elsewhere) == pristine);

    // Each copy starts from the value it holds itself, and changes only itself.
    std::string advanced = ReadWholeFile(place.Exe());
    for (const std::string& copy : {renamed, elsewhere}) {
        SCOPED_TRACE(copy);
        ASSERT_EQ(place.RunCopy(copy).exitCode, 0);
        EXPECT_EQ(SlotText(place.Target()), LineName(kBuiltInIndex));
        ExpectIndexStored(pristine, ReadWholeFile(copy), 3);
    }
    EXPECT_TRUE(ReadWholeFile(place.Exe()) == advanced);
}

TEST(SelfUpdate, ALinkToTheProgramStaysALink) {
    Place place(NumberedLines(5));
    std::string link = place.dir.file("link");
    fs::create_symlink("bin/rotline", link);
    std::string pristine = ReadWholeFile(place.Exe());
    std::set<std::string> scratchEntries = Entries(place.dir.path());

    RunResult run = place.RunCopy(link);
    EXPECT_EQ(run.exitCode, 0) << run.out;
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(fs::read_symlink(link), "bin/rotline");
    ExpectIndexStored(pristine, ReadWholeFile(place.Exe()), 3);
    EXPECT_EQ(Entries(place.dir.path()), scratchEntries);
    EXPECT_EQ(Entries(place.ProgramDir()), std::set<std::string>{"rotline"});
}

// A run that cannot store its index still writes its line and shows the same
// completion screen as one that can, but ends with 3 and says so.
class Unwritable : public ::testing::Test {
  protected:
    void ExpectCompleteWithoutIndex(const Place& place, const RunResult& run,
                                    const std::string& exeBefore,
                                    const std::set<std::string>& binBefore) {
        EXPECT_EQ(run.exitCode, 3) << run.out;
        EXPECT_EQ(SlotText(place.Target()), LineName(kBuiltInIndex));
        EXPECT_TRUE(ReadWholeFile(place.Exe()) == exeBefore);
        EXPECT_EQ(Entries(place.ProgramDir()), binBefore);

        Place twin(NumberedLines(5));
        RunResult success = twin.Run();
        ASSERT_EQ(success.exitCode, 0) << success.out;
        EXPECT_FALSE(success.out.empty());
        // Standard error says what the screen does not: the line after the screen.
        EXPECT_EQ(run.out.substr(0, success.out.size()), success.out);
        EXPECT_EQ(run.out.substr(success.out.size()).rfind("rotline: the line was written", 0), 0u)
            << run.out;
    }
};

TEST_F(Unwritable, AProgramFileWithoutWriteBitsEvenForRoot) {
    Place place(NumberedLines(5));
    ASSERT_EQ(chmod(place.Exe().c_str(), 0555), 0);
    std::string before = ReadWholeFile(place.Exe());
    std::set<std::string> binBefore = Entries(place.ProgramDir());

    RunResult run = place.Run();
    ExpectCompleteWithoutIndex(place, run, before, binBefore);
    EXPECT_EQ(StatOf(place.Exe()).st_mode & 07777, 0555u);
    // The next run finds the same index and writes the same line again.
    ASSERT_EQ(place.Run().exitCode, 3);
    EXPECT_EQ(SlotText(place.Target()), LineName(kBuiltInIndex));
}

// A directory's mode binds an ordinary user, not root: root runs the program as
// nobody. The program file is one that user may write.
TEST_F(Unwritable, AProgramDirectoryTheUserMayNotWrite) {
    const uid_t kNobody = 65534;
    const bool root = geteuid() == 0;
    Place place(NumberedLines(5));
    ASSERT_EQ(chmod(place.dir.path().c_str(), 0755), 0);
    ASSERT_EQ(chmod(place.RunDir().c_str(), 0755), 0);
    ASSERT_EQ(chmod(place.TargetPath().c_str(), 0666), 0);
    if (root) {
        ASSERT_EQ(chown(place.Exe().c_str(), kNobody, kNobody), 0);
    }
    ASSERT_EQ(chmod(place.Exe().c_str(), 0755), 0);
    ASSERT_EQ(chmod(place.ProgramDir().c_str(), root ? 0755 : 0555), 0);
    std::string before = ReadWholeFile(place.Exe());
    std::set<std::string> binBefore = Entries(place.ProgramDir());

    std::string program = place.Exe();
    std::vector<std::string> args;
    if (root) {
        args = {"--reuid=65534", "--regid=65534", "--clear-groups", program};
        program = "/usr/bin/setpriv";
    }
    RunResult run = place.RunCopy(program, args);
    ExpectCompleteWithoutIndex(place, run, before, binBefore);
    // Why, in the system's word for it, and how to make a copy that can move on.
    const std::string exe = std::filesystem::canonical(place.Exe()).string();
    EXPECT_NE(run.out.find(": its directory " +
                           std::filesystem::canonical(place.ProgramDir()).string() +
                           " is not writable; the next run writes the same line again (make a "
                           "copy of your own, ~/.local/bin/rotline, and run it from this "
                           "directory: mkdir -p ~/.local/bin && install -m 755 " +
                           exe + " ~/.local/bin/)\n"),
              std::string::npos)
        << run.out;
}

// Whether after is before with the built-in index stored on by one run: the
// low byte of the index, from 2 to 3, and nothing else.
bool StoredOnce(const std::string& before, const std::string& after, std::string* why) {
    std::vector<size_t> changed = Differences(before, after);
    if (after.size() != before.size() || changed.size() != 1) {
        *why =
            std::to_string(changed.size()) + " bytes changed, size " + std::to_string(after.size());
        return false;
    }
    if (WordAt(before, changed[0]) != kBuiltInIndex || WordAt(after, changed[0]) != 3) {
        *why = "index " + std::to_string(WordAt(after, changed[0]));
        return false;
    }
    return true;
}

// The shipped program in a directory of its own making, with the list and the
// target beside it; that directory is current and named by RL for every run.
class ShippedPlace : public RunPlace {
  public:
    explicit ShippedPlace(const std::string& relativeDir,
                          const std::string& program = ROTLINE_SHIPPED_BIN)
        : RunPlace(program, {relativeDir, relativeDir, relativeDir}) {
        env = {{"RL", "."}};
        WriteList(DosLines(NumberedLines(5)));
        WriteTarget(MakeTargetRecord(512, "old text"));
    }
    std::string file(const std::string& name) const {
        return RunDir() + "/" + name;
    }
};

// A long directory path made of components of 200 characters.
std::string DeepDirectory(size_t length) {
    std::string path;
    while (path.size() < length) {
        size_t part = std::min<size_t>(200, length - path.size());
        if (!path.empty() && part > 1)
            part--;
        path += (path.empty() ? "" : "/") + std::string(part, 'd');
    }
    return path;
}

#if defined(ROTLINE_SHIPPED_STATIC)
constexpr bool kShippedIsStatic = true;
#else
constexpr bool kShippedIsStatic = false;
#endif

// However the program is started and from wherever, its index goes into the
// very file it was started from and into no other, and nothing is left beside it.
TEST(SelfUpdateStart, TheIndexGoesIntoTheFileTheRunWasStartedFrom) {
    const std::string loader = "/lib64/ld-linux-x86-64.so.2";
    struct Case {
        const char* what;
        std::string dir;
        // The program to start and its arguments, set up in place.
        std::function<std::vector<std::string>(const ShippedPlace&)> start;
        std::map<std::string, std::string> env;
        int exitCode;
    };
    auto direct = [](const ShippedPlace& p) { return std::vector<std::string>{p.Exe()}; };
    auto throughLoader = [&](const ShippedPlace& p) {
        CopyFile(loader, p.file("ld.so"));
        chmod(p.file("ld.so").c_str(), 0755);
        return std::vector<std::string>{"./ld.so", "./rotline"};
    };
    const Case cases[] = {
        {"through a symbolic link elsewhere",
         "bin",
         [](const ShippedPlace& p) {
             fs::create_symlink(p.Exe(), p.dir.file("rotline-link"));
             return std::vector<std::string>{p.dir.file("rotline-link")};
         },
         {},
         0},
        {"through PATH",
         "bin",
         [](const ShippedPlace&) {
             return std::vector<std::string>{"/usr/bin/env", "rotline"};
         },
         {{"PATH", "<dir>"}},
         0},
        // The loader hands a static program to the kernel as it is, so that one
        // starts as directly as any other; a dynamic one (the sanitizer tree's)
        // runs with the loader as the kernel's executable and stores nothing.
        {"through the dynamic loader", "bin", throughLoader, {}, kShippedIsStatic ? 0 : 3},
        {"through the loader, from a name with a line feed and a backslash",
         "line\nfeed\\and back",
         throughLoader,
         {},
         kShippedIsStatic ? 0 : 3},
        {"from a name with a line feed and what reads as one", "a\\012b\nc", direct, {}, 0},
        {"from a directory named with a backslash, a decoy where it would lead",
         "a\\b",
         [](const ShippedPlace& p) {
             fs::create_directories(p.dir.file("a/b"));
             CopyFile("/bin/true", p.dir.file("a/b/rotline"));
             return std::vector<std::string>{p.Exe()};
         },
         {},
         0},
        {"from names with blanks", "my programs/ rot  line ", direct, {}, 0},
        {"from a path over 255 characters", DeepDirectory(300), direct, {}, 0},
        {"from a path near the longest Linux takes", DeepDirectory(4000), direct, {}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ShippedPlace place(c.dir);
        std::vector<std::string> command = c.start(place);
        std::map<std::string, std::string> env = c.env;
        for (auto& [name, value] : env)
            if (value == "<dir>")
                value = place.RunDir();
        std::set<std::string> around = Entries(place.RunDir());
        std::set<std::string> scratch = Entries(place.dir.path());
        std::map<std::string, std::string> others;
        for (std::string name : {"ld.so", "../a/b/rotline"})
            if (FileExists(place.file(name)))
                others[name] = ReadWholeFile(place.file(name));

        RunResult run = place.RunCopy(command[0], {command.begin() + 1, command.end()}, env);
        EXPECT_EQ(run.exitCode, c.exitCode) << run.out;
        std::string why;
        std::string after = ReadWholeFile(place.Exe());
        if (c.exitCode == 0)
            EXPECT_TRUE(StoredOnce(place.OriginalExe(), after, &why)) << why;
        else
            EXPECT_TRUE(after == place.OriginalExe()) << "the program file changed";
        EXPECT_EQ(SlotText(ReadWholeFile(place.file("STORE.DAT"))), LineName(kBuiltInIndex));
        for (auto& [name, bytes] : others)
            EXPECT_TRUE(ReadWholeFile(place.file(name)) == bytes) << name << " changed";
        EXPECT_EQ(Entries(place.RunDir()), around);
        EXPECT_EQ(Entries(place.dir.path()), scratch);
    }
}

// A dynamic program started by its loader runs with the loader as the
// kernel's executable: it writes its line, stores no index, and the loader
// and the program stay as they were.
TEST(SelfUpdateStart, ThroughTheLoaderADynamicProgramStoresNothing) {
    ShippedPlace place("bin", ROTLINE_BIN);
    CopyFile("/lib64/ld-linux-x86-64.so.2", place.file("ld.so"));
    ASSERT_EQ(chmod(place.file("ld.so").c_str(), 0755), 0);
    std::string loader = ReadWholeFile(place.file("ld.so"));
    std::set<std::string> around = Entries(place.RunDir());

    RunResult run = place.RunCopy("./ld.so", {"./rotline"});
    EXPECT_EQ(run.exitCode, 3) << run.out;
    EXPECT_NE(run.out.find("the running executable could not be identified"), std::string::npos)
        << run.out;
    EXPECT_EQ(SlotText(ReadWholeFile(place.file("STORE.DAT"))), LineName(kBuiltInIndex));
    EXPECT_TRUE(ReadWholeFile(place.Exe()) == place.OriginalExe());
    EXPECT_TRUE(ReadWholeFile(place.file("ld.so")) == loader);
    EXPECT_EQ(Entries(place.RunDir()), around);
}

// A target that is the program's own file, by a link of either kind, is not
// opened: the first-open failure, and the program stays as it was.
TEST(SelfUpdateStart, ATargetThatIsTheProgramItselfIsRefused) {
    for (bool symbolic : {true, false}) {
        SCOPED_TRACE(symbolic ? "a symbolic link" : "a hard link");
        ShippedPlace place("bin");
        fs::remove(place.file("STORE.DAT"));
        if (symbolic)
            fs::create_symlink("rotline", place.file("STORE.DAT"));
        else
            fs::create_hard_link(place.Exe(), place.file("STORE.DAT"));
        for (int run = 0; run < 2; run++) {
            RunResult r = place.RunCopy(place.Exe());
            EXPECT_EQ(r.exitCode, 1) << r.out;
            EXPECT_NE(r.out.find(ErrorRow(FirstOpenMessage("./STORE.DAT"))), std::string::npos)
                << r.out;
            EXPECT_TRUE(ReadWholeFile(place.Exe()) == place.OriginalExe());
        }
    }
}

// A program another user may write but whose owner that user cannot give a
// file: it stays as it is, owner and all, and the run ends with 3.
TEST(SelfUpdateStart, AnOwnerThatCannotBeKeptLeavesTheProgramAsItWas) {
    if (geteuid() != 0)
        GTEST_SKIP() << "needs root to run the program as nobody";
    ShippedPlace place("bin");
    ASSERT_EQ(chmod(place.dir.path().c_str(), 0755), 0);
    for (const std::string& path : {place.RunDir(), place.Exe(), place.file("STORE.DAT")})
        ASSERT_EQ(chmod(path.c_str(), 0777), 0);
    std::set<std::string> around = Entries(place.RunDir());

    RunResult run = place.RunCopy(
        "/usr/bin/setpriv", {"--reuid=65534", "--regid=65534", "--clear-groups", place.Exe()});
    EXPECT_EQ(run.exitCode, 3) << run.out;
    EXPECT_NE(run.out.find(": a new copy of it could not keep its owner and group;"),
              std::string::npos)
        << run.out;
    EXPECT_EQ(SlotText(ReadWholeFile(place.file("STORE.DAT"))), LineName(kBuiltInIndex));
    EXPECT_TRUE(ReadWholeFile(place.Exe()) == place.OriginalExe());
    struct stat st = StatOf(place.Exe());
    EXPECT_EQ(st.st_uid, 0u);
    EXPECT_EQ(st.st_gid, 0u);
    EXPECT_EQ(st.st_mode & 07777, 0777u);
    EXPECT_EQ(Entries(place.RunDir()), around);
}

// Every extended attribute of a file, by name: its ACLs and capabilities too.
std::map<std::string, std::string> Attributes(const std::string& path) {
    std::map<std::string, std::string> attributes;
    char names[65536];
    ssize_t length = llistxattr(path.c_str(), names, sizeof names);
    for (ssize_t at = 0; at < length; at += static_cast<ssize_t>(strlen(names + at)) + 1) {
        char value[65536];
        ssize_t size = lgetxattr(path.c_str(), names + at, value, sizeof value);
        attributes[names + at] = std::string(value, size > 0 ? static_cast<size_t>(size) : 0);
    }
    return attributes;
}

// An ACL as the kernel stores it in system.posix_acl_*: a version, then
// entries of tag, permissions and id.
std::string RawAcl(const std::vector<std::array<uint32_t, 3>>& entries) {
    auto put = [](std::string* s, uint32_t v, int bytes) {
        for (int i = 0; i < bytes; i++)
            s->push_back(static_cast<char>(v >> (8 * i)));
    };
    std::string acl;
    put(&acl, 2, 4);
    for (auto [tag, perm, id] : entries) {
        put(&acl, tag, 2);
        put(&acl, perm, 2);
        put(&acl, id, 4);
    }
    return acl;
}
constexpr uint32_t kUserObj = 1, kUser = 2, kGroupObj = 4, kMask = 0x10, kOther = 0x20;
constexpr uint32_t kNoId = 0xFFFFFFFF, kNobodyId = 65534;

// The capability set "cap_net_raw+ep" as security.capability holds it (revision 2).
std::string NetRawCapability() {
    std::string caps(20, '\0');
    const uint32_t words[] = {0x02000001, 1u << 13};
    std::memcpy(caps.data(), words, sizeof words);
    return caps;
}

bool SetAttribute(const std::string& path, const std::string& name, const std::string& value) {
    return setxattr(path.c_str(), name.c_str(), value.data(), value.size(), 0) == 0;
}

// The program's whole access, as the next run must leave it: owner, group,
// mode and every attribute, ACLs and capabilities among them; the folder's
// default ACL must not reach it.
TEST(SelfUpdateAccess, TheNewProgramHasExactlyTheOldOnesAccess) {
    if (geteuid() != 0)
        GTEST_SKIP() << "capabilities and other users' ACL entries need root";
    const std::string acl = RawAcl({{kUserObj, 7, kNoId},
                                    {kUser, 7, kNobodyId},
                                    {kGroupObj, 5, kNoId},
                                    {kMask, 7, kNoId},
                                    {kOther, 5, kNoId}});
    const std::string folderDefault = RawAcl({{kUserObj, 7, kNoId},
                                              {kUser, 7, kNobodyId},
                                              {kGroupObj, 5, kNoId},
                                              {kMask, 7, kNoId},
                                              {kOther, 5, kNoId}});
    struct Case {
        const char* what;
        mode_t mode;
        std::map<std::string, std::string> program; // attributes of the program
        bool folderAcl;                             // a default ACL on its folder
    };
    const Case cases[] = {
        {"an access ACL", 0775, {{"system.posix_acl_access", acl}}, false},
        {"a default ACL on the folder, none on the program", 0755, {}, true},
        {"a default ACL on the folder and an ACL of its own",
         0775,
         {{"system.posix_acl_access", acl}},
         true},
        {"a user attribute", 0751, {{"user.note", "kept as it is"}}, false},
        {"file capabilities", 0755, {{"security.capability", NetRawCapability()}}, false},
        {"set-user-ID, capabilities and an attribute",
         04755,
         {{"security.capability", NetRawCapability()}, {"user.a", "1"}},
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Place place(NumberedLines(5));
        ASSERT_EQ(chown(place.Exe().c_str(), 1234, 5678), 0);
        ASSERT_EQ(chmod(place.Exe().c_str(), c.mode), 0);
        if (c.folderAcl &&
            !SetAttribute(place.ProgramDir(), "system.posix_acl_default", folderDefault))
            GTEST_SKIP() << "no ACLs here: " << strerror(errno);
        for (auto& [name, value] : c.program)
            if (!SetAttribute(place.Exe(), name, value))
                GTEST_SKIP() << "no " << name << " here: " << strerror(errno);
        std::map<std::string, std::string> before = Attributes(place.Exe());
        struct stat was = StatOf(place.Exe());
        std::string bytes = ReadWholeFile(place.Exe());

        RunResult run = place.Run();
        EXPECT_EQ(run.exitCode, 0) << run.out;
        ExpectIndexStored(bytes, ReadWholeFile(place.Exe()), 3);
        struct stat now = StatOf(place.Exe());
        EXPECT_NE(now.st_ino, was.st_ino);
        EXPECT_EQ(now.st_mode, was.st_mode);
        EXPECT_EQ(now.st_uid, 1234u);
        EXPECT_EQ(now.st_gid, 5678u);
        EXPECT_EQ(Attributes(place.Exe()), before);
        EXPECT_EQ(Entries(place.ProgramDir()), std::set<std::string>{"rotline"});
    }
}

// A run that cannot give the new program the old one's capabilities (it lacks
// CAP_SETFCAP) replaces nothing and says why.
TEST(SelfUpdateAccess, CapabilitiesThatCannotBeKeptLeaveTheProgramAsItWas) {
    if (geteuid() != 0)
        GTEST_SKIP() << "needs root to give the program capabilities";
    ShippedPlace place("bin");
    ASSERT_EQ(chmod(place.dir.path().c_str(), 0755), 0);
    for (const std::string& path : {place.RunDir(), place.file("STORE.DAT")})
        ASSERT_EQ(chmod(path.c_str(), 0777), 0);
    ASSERT_EQ(chown(place.Exe().c_str(), kNobodyId, kNobodyId), 0);
    ASSERT_EQ(chmod(place.Exe().c_str(), 0755), 0);
    if (!SetAttribute(place.Exe(), "security.capability", NetRawCapability()))
        GTEST_SKIP() << "no capabilities here: " << strerror(errno);
    std::map<std::string, std::string> before = Attributes(place.Exe());
    std::set<std::string> around = Entries(place.RunDir());

    RunResult run = place.RunCopy(
        "/usr/bin/setpriv", {"--reuid=65534", "--regid=65534", "--clear-groups", place.Exe()});
    EXPECT_EQ(run.exitCode, 3) << run.out;
    EXPECT_NE(run.out.find(": a new copy of it could not keep its capabilities (fsetxattr failed: "
                           "Operation not permitted); the next run writes the same line again"),
              std::string::npos)
        << run.out;
    EXPECT_EQ(SlotText(ReadWholeFile(place.file("STORE.DAT"))), LineName(kBuiltInIndex));
    EXPECT_TRUE(ReadWholeFile(place.Exe()) == place.OriginalExe());
    EXPECT_EQ(Attributes(place.Exe()), before);
    EXPECT_EQ(Entries(place.RunDir()), around);
}

// A file-size limit smaller than the program is a write that fails: the line
// is written, the program stays whole and as it was, and the run says why.
TEST(SelfUpdateLimits, AFileSizeLimitBelowTheProgramsSizeEndsWithExitCode3) {
    ShippedPlace place("bin");
    std::set<std::string> around = Entries(place.RunDir());
    RunResult run = place.RunCopy("/bin/sh", {"-c", "ulimit -f 50 && exec ./rotline"});
    EXPECT_EQ(run.exitCode, 3) << run.out;
    EXPECT_NE(run.out.find(": its new copy is over ulimit -f; the next run"), std::string::npos)
        << run.out;
    EXPECT_EQ(SlotText(ReadWholeFile(place.file("STORE.DAT"))), LineName(kBuiltInIndex));
    EXPECT_TRUE(ReadWholeFile(place.Exe()) == place.OriginalExe());
    EXPECT_EQ(Entries(place.RunDir()), around);
}

// A sandbox (a seccomp filter) may answer any call with EPERM: strace stands
// in for it. Each call of the replacement that has another way takes it; the
// one that has none ends the run with 3, naming the call and the reason.
TEST(SelfUpdateLimits, ACallASandboxRefusesTakesTheNextWay) {
    if (!FileExists("/usr/bin/strace"))
        GTEST_SKIP() << "strace is not installed";
    struct Case {
        const char* inject;
        int exitCode;
        const char* says; // on standard error, for exit code 3
    };
    const Case cases[] = {
        {"copy_file_range:error=EPERM", 0, ""},
        {"renameat2:error=EPERM", 0, ""},
        {"flistxattr:error=EPERM", 3,
         ": a new copy of it could not keep its extended attributes (flistxattr failed: "
         "Operation not permitted)"},
        {"renameat2,rename,renameat:error=EPERM", 3, ": renameat failed: Operation not permitted"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.inject);
        ShippedPlace place("bin");
        std::set<std::string> around = Entries(place.RunDir());
        RunResult run = place.RunCopy(
            "/usr/bin/strace",
            {"-qq", "-o", "/dev/null", "-e", std::string("inject=") + c.inject, place.Exe()},
            // The sanitizers' leak check cannot run under a tracer.
            {{"ASAN_OPTIONS", "detect_leaks=0"}});
        EXPECT_EQ(run.exitCode, c.exitCode) << run.out;
        EXPECT_EQ(SlotText(ReadWholeFile(place.file("STORE.DAT"))), LineName(kBuiltInIndex));
        std::string why;
        if (c.exitCode == 0) {
            EXPECT_TRUE(StoredOnce(place.OriginalExe(), ReadWholeFile(place.Exe()), &why)) << why;
        } else {
            EXPECT_TRUE(ReadWholeFile(place.Exe()) == place.OriginalExe());
            EXPECT_NE(run.out.find(c.says), std::string::npos) << run.out;
        }
        EXPECT_EQ(Entries(place.RunDir()), around);
    }
}

// The line is on the disk before the position moves on: the target's sync
// comes before the program's new copy is even made, so after a power cut the
// stored index never runs ahead of the field.
TEST(SelfUpdateLimits, TheTargetIsOnTheDiskBeforeTheIndexIsStored) {
    if (!FileExists("/usr/bin/strace"))
        GTEST_SKIP() << "strace is not installed";
    ShippedPlace place("bin");
    const std::string log = place.Aside("strace.log");
    RunResult run = place.RunCopy(
        "/usr/bin/strace",
        {"-qq", "-o", log, "-e", "trace=fdatasync,fsync,openat,renameat2,renameat", place.Exe()},
        {{"ASAN_OPTIONS", "detect_leaks=0"}});
    EXPECT_EQ(run.exitCode, 0) << run.out;
    const std::string calls = ReadWholeFile(log);
    const size_t synced = calls.find("fdatasync(");
    const size_t copied = calls.find("O_TMPFILE");
    const size_t swapped = calls.find("renameat");
    ASSERT_NE(synced, std::string::npos) << calls;
    EXPECT_LT(synced, copied) << calls;
    EXPECT_LT(synced, swapped) << calls;
}

// Many runs of one copy at once: they replace it one at a time, and only a run
// whose own image was still in place when it swapped stores its index. So the
// index moves on by exactly as many as the runs that ended with 0.
TEST(SelfUpdateLimits, OverlappingRunsOfOneCopyAdvanceTheIndexOncePerSuccess) {
    ShippedPlace place("bin");
    place.WriteList(DosLines(NumberedLines(200)));
    const size_t at = IndexPosition();
    ASSERT_NE(at, 0u);
    for (int round = 0; round < 3; round++) {
        SCOPED_TRACE("round " + std::to_string(round));
        uint16_t first = WordAt(ReadWholeFile(place.Exe()), at);
        std::vector<pid_t> runs;
        for (int i = 0; i < 12; i++)
            runs.push_back(place.Start());
        int done = 0;
        for (pid_t pid : runs) {
            int code = WaitForProgram(pid);
            // 1: the record was another run's for longer than a run waits.
            EXPECT_TRUE(code == 0 || code == 3 || code == 1) << "exit code " << code;
            done += code == 0;
        }
        EXPECT_GE(done, 1);
        EXPECT_EQ(WordAt(ReadWholeFile(place.Exe()), at), first + done);
        EXPECT_EQ(Entries(place.RunDir()),
                  (std::set<std::string>{"ROTLINE.LST", "STORE.DAT", "rotline"}));
    }
}

} // namespace
