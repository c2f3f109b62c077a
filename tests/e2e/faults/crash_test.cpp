// Runs killed outright (SIGKILL) part way: the target's record is the old one
// or the whole new one, the program file is the whole old or the whole new
// program, and the program left behind runs on from the index it holds. The
// test build's fault hook kills a run, or stops it, at the operation asked
// for (ROTLINE_FAULT=n:kill, n:stop), before that operation begins.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <random>

#include "e2e/faults/fault_place.h"

namespace rotline_faults {
namespace {

const char* const kCrashList = "alpha\r\nbeta\r\ngamma\r\n";

std::string WithIndex(const std::string& program, uint16_t value) {
    std::string image = program;
    image[TestBuildIndex().offset] = static_cast<char>(value & 0xFF);
    image[TestBuildIndex().offset + 1] = static_cast<char>(value >> 8);
    return image;
}

// The names in dir other than the run's own three files.
std::set<std::string> Leftovers(const RunPlace& place) {
    std::set<std::string> names = place.Entries();
    for (const char* own : {kListName, kTargetName, kExeName})
        names.erase(own);
    return names;
}

// What a run killed between naming the new program and putting it in the old
// one's place leaves: at most that one hidden file, which the next run removes.
bool OnlyTheNewCopy(const std::set<std::string>& names) {
    return names.empty() || names == std::set<std::string>{".~rotline.new"};
}

// The time a whole run takes here: the shortest of three.
long WholeRunMicroseconds(const std::string& program) {
    long whole = 0;
    for (int i = 0; i < 3; i++) {
        FaultPlace timing(kCrashList, program);
        auto started = std::chrono::steady_clock::now();
        pid_t pid = timing.Start();
        EXPECT_EQ(WaitForProgram(pid), 0);
        long took = std::chrono::duration_cast<std::chrono::microseconds>(
                        std::chrono::steady_clock::now() - started)
                        .count();
        whole = i == 0 ? took : std::min(whole, took);
    }
    return whole;
}

TEST(Crash, KilledBeforeEachOperation) {
    ASSERT_TRUE(TestBuildIndex().found);
    std::vector<TracedOperation> ops = TraceOfAWholeRun(kCrashList);
    ASSERT_FALSE(HasFailure());
    // The target's one write comes before any write of the program.
    const size_t targetWrite = NumberOfFirst(ops, "write");
    const size_t create = NumberOfFirst(ops, "image-create");
    const size_t link = NumberOfFirst(ops, "image-link");
    const size_t rename = NumberOfFirst(ops, "image-rename");
    ASSERT_TRUE(targetWrite > 0 && create > targetWrite && link > create && rename == link + 1);
    const std::string copyName = std::filesystem::path(ops[link - 1].what).filename();
    EXPECT_EQ(copyName, ".~rotline.new");

    for (size_t k = 1; k <= ops.size() + 1; k++) {
        const bool killed = k <= ops.size();
        SCOPED_TRACE(killed ? "killed before operation " + std::to_string(k) + " " +
                                  ops[k - 1].kind + " " + ops[k - 1].what
                            : std::string("not killed"));
        FaultPlace place(kCrashList);
        RunResult run = place.RunWith({{"ROTLINE_FAULT", std::to_string(k) + ":kill"},
                                       {"ROTLINE_FAULT_TRACE", place.TracePath()}});
        EXPECT_EQ(run.exitCode, killed ? 128 + SIGKILL : 0) << run.out;
        // Every operation up to the one it was killed at, as in a whole run.
        std::vector<TracedOperation> reached = place.Trace();
        ASSERT_EQ(reached.size(), std::min(k, ops.size()));
        for (size_t i = 0; i < reached.size(); i++)
            EXPECT_EQ(reached[i].kind, ops[i].kind) << "operation " << i + 1;

        bool written = k > targetWrite, stored = k > rename;
        EXPECT_TRUE(place.Target() == (written ? WithSlotText(place.OriginalTarget(), "beta")
                                               : place.OriginalTarget()))
            << "slot holds \"" << SlotText(place.Target()) << "\"";
        std::string program = place.ExeBytes();
        EXPECT_TRUE(program == (stored ? WithIndex(place.OriginalExe(), 3) : place.OriginalExe()))
            << "index " << WordAt(program, TestBuildIndex().offset) << ", size " << program.size();
        // The new program is written without a name: only a kill after it got
        // one and before it took the old one's place leaves it behind.
        std::set<std::string> left = Leftovers(place);
        if (killed && k > link && k <= rename)
            EXPECT_EQ(left, std::set<std::string>{copyName});
        else
            EXPECT_EQ(left.size(), 0u);

        RunResult next = place.Run();
        EXPECT_EQ(next.exitCode, 0) << next.out;
        EXPECT_EQ(SlotText(place.Target()), stored ? "gamma" : "beta");
        EXPECT_EQ(WordAt(place.ExeBytes(), TestBuildIndex().offset), stored ? 4 : 3);
        EXPECT_EQ(Leftovers(place).size(), 0u) << "the next run left a file behind";
    }
}

// A FUSE mount of a scratch directory (bindfs), for a file system that makes
// no file without a name, as NFS and CIFS make none: there the copy has its
// name from the moment it is made. Unmounted at the end.
class BindMount {
  public:
    BindMount() {
        if (access("/usr/bin/bindfs", X_OK) != 0 || access("/dev/fuse", R_OK | W_OK) != 0) {
            why = "no bindfs or no /dev/fuse here";
            return;
        }
        path = mountPoint_.path();
        mounted = RunCommand("/usr/bin/bindfs " + source_.path() + " " + path) == 0;
        if (!mounted)
            why = "bindfs could not mount here";
    }
    ~BindMount() {
        if (mounted)
            RunCommand("fusermount -u " + path);
    }
    bool mounted = false;
    std::string path, why;

  private:
    static int RunCommand(const std::string& command) {
        return std::system((command + " >/dev/null 2>&1").c_str());
    }
    ScratchDir source_, mountPoint_;
};

// Where copies are made under their name (no O_TMPFILE), a run killed before
// any of its operations, even right after the copy was made and before a byte
// of it was written, leaves at most that copy, which the next run removes: it
// then ends as always.
TEST(Crash, KilledBeforeEachOperationWhereCopiesAreNamedFromTheStart) {
    ASSERT_TRUE(TestBuildIndex().found);
    BindMount mount;
    if (!mount.mounted)
        GTEST_SKIP() << mount.why;
    std::vector<TracedOperation> ops = TraceOfAWholeRun(kCrashList, mount.path + "/reference");
    ASSERT_FALSE(HasFailure());
    const size_t create = NumberOfFirst(ops, "image-create");
    const size_t rename = NumberOfFirst(ops, "image-rename");
    ASSERT_TRUE(create > 0 && rename > create);
    for (size_t k = create; k <= rename + 1; k++) {
        SCOPED_TRACE("killed before operation " + std::to_string(k) + " " + ops[k - 1].kind);
        FaultPlace place(kCrashList, ROTLINE_BIN, mount.path + "/run" + std::to_string(k));
        RunResult run = place.RunWith({{"ROTLINE_FAULT", std::to_string(k) + ":kill"}});
        EXPECT_EQ(run.exitCode, 128 + SIGKILL) << run.out;
        bool stored = k > rename;
        std::string program = place.ExeBytes();
        EXPECT_TRUE(program == (stored ? WithIndex(place.OriginalExe(), 3) : place.OriginalExe()))
            << "index " << WordAt(program, TestBuildIndex().offset);
        EXPECT_TRUE(OnlyTheNewCopy(Leftovers(place))) << Leftovers(place).size() << " files left";

        RunResult next = place.Run();
        EXPECT_EQ(next.exitCode, 0) << next.out;
        EXPECT_EQ(WordAt(place.ExeBytes(), TestBuildIndex().offset), stored ? 4 : 3);
        EXPECT_EQ(Leftovers(place).size(), 0u) << "the next run left a file behind";
    }
}

// A signal at a random moment of a run, from its start to about its end.
// SIGTERM waits while the new program is put in place, so it leaves nothing
// behind; SIGKILL cannot be held off and may leave the named copy.
TEST(Crash, KilledAtRandomMoments) {
    ASSERT_TRUE(TestBuildIndex().found);
    long whole = WholeRunMicroseconds(ROTLINE_BIN);
    std::mt19937 random(20240611);
    std::uniform_int_distribution<long> delay(0, whole);
    std::map<std::string, int> seen;
    for (int run = 0; run < 40; run++) {
        const int signal = run % 2 == 0 ? SIGKILL : SIGTERM;
        long wait = delay(random);
        SCOPED_TRACE("run " + std::to_string(run) + ": " + strsignal(signal) + " after " +
                     std::to_string(wait) + " us");
        FaultPlace place(kCrashList);
        pid_t pid = place.Start();
        ASSERT_GT(pid, 0);
        std::this_thread::sleep_for(std::chrono::microseconds(wait));
        kill(pid, signal);
        int code = WaitForProgram(pid);
        EXPECT_TRUE(code == 128 + signal || code == 0) << code;

        std::string target = place.Target(), program = place.ExeBytes();
        std::string newTarget = WithSlotText(place.OriginalTarget(), "beta");
        std::string newProgram = WithIndex(place.OriginalExe(), 3);
        bool written = target == newTarget, stored = program == newProgram;
        EXPECT_TRUE(written || target == place.OriginalTarget())
            << "slot holds \"" << SlotText(target) << "\"";
        EXPECT_TRUE(stored || program == place.OriginalExe())
            << "index " << WordAt(program, TestBuildIndex().offset) << ", size " << program.size();
        // The index moves on only after the line is in the target.
        EXPECT_TRUE(written || !stored);
        std::set<std::string> left = Leftovers(place);
        if (signal == SIGKILL)
            EXPECT_TRUE(OnlyTheNewCopy(left)) << left.size() << " files left";
        else
            EXPECT_EQ(left.size(), 0u) << "a file left behind";
        seen[std::string(written ? "written" : "unwritten") + (stored ? "+stored" : "") +
             (left.empty() ? "" : "+leftover")]++;

        RunResult next = place.Run();
        EXPECT_EQ(next.exitCode, 0) << next.out;
        EXPECT_EQ(SlotText(place.Target()), stored ? "gamma" : "beta");
        EXPECT_EQ(Leftovers(place).size(), 0u) << "the next run left a file behind";
    }
    std::string summary;
    for (auto& [state, count] : seen)
        summary += " " + state + ": " + std::to_string(count);
    RecordProperty("states", summary);
    std::cout << "states after the kills:" << summary << "\n";
}

// A run held with its new program named beside the old one: another run of
// the same program waits for that copy, leaves it alone and stores nothing;
// the held run then goes on to its end.
TEST(Crash, ALiveRunsCopyIsLeftToIt) {
    ASSERT_TRUE(TestBuildIndex().found);
    std::vector<TracedOperation> ops = TraceOfAWholeRun(kCrashList);
    const size_t rename = NumberOfFirst(ops, "image-rename");
    ASSERT_GT(rename, 0u);
    FaultPlace place(kCrashList);
    pid_t held = place.Start({{"ROTLINE_FAULT", std::to_string(rename) + ":stop"}});
    ASSERT_TRUE(WaitUntilStopped(held));
    std::string copy = ReadWholeFile(place.dir.file(".~rotline.new"));

    RunResult other = place.Run();
    EXPECT_EQ(other.exitCode, 3) << other.out;
    EXPECT_TRUE(ReadWholeFile(place.dir.file(".~rotline.new")) == copy);
    EXPECT_TRUE(place.ExeBytes() == place.OriginalExe());

    kill(held, SIGCONT);
    EXPECT_EQ(WaitForProgram(held), 0);
    EXPECT_EQ(Leftovers(place).size(), 0u);
    EXPECT_EQ(WordAt(place.ExeBytes(), TestBuildIndex().offset), 3);
}

// The program as it ships, killed again and again at random moments in one
// place, then left to complete one run: nothing is left beside it that was not
// there before, and it and the target are whole.
TEST(Crash, ManyKilledRunsThenOneCompleteLeaveNothingBehind) {
    const IndexPlace index = FindIndexPlace(ROTLINE_SHIPPED_BIN);
    ASSERT_TRUE(index.found);
    long whole = WholeRunMicroseconds(ROTLINE_SHIPPED_BIN);
    std::mt19937 random(20251224);
    std::uniform_int_distribution<long> delay(0, whole);
    FaultPlace place(kCrashList, ROTLINE_SHIPPED_BIN);
    int killed = 0;
    for (int run = 0; run < 150; run++) {
        pid_t pid = place.Start();
        ASSERT_GT(pid, 0);
        std::this_thread::sleep_for(std::chrono::microseconds(delay(random)));
        kill(pid, SIGKILL);
        killed += WaitForProgram(pid) == 128 + SIGKILL;
    }
    RunResult last = place.Run();
    EXPECT_EQ(last.exitCode, 0) << last.out;
    EXPECT_EQ(place.Entries(), (std::set<std::string>{kListName, kTargetName, kExeName}));
    uint16_t value = 0;
    std::string why;
    EXPECT_TRUE(IsProgramWithIndex(place.OriginalExe(), place.ExeBytes(), index, &value, &why))
        << why;
    EXPECT_TRUE(
        HoldsOneOf(place.OriginalTarget(), place.Target(), {"alpha", "beta", "gamma"}, &why))
        << why;
    std::cout << killed << " of 150 runs killed before their end\n";
}

} // namespace
} // namespace rotline_faults
