// Runs killed outright (SIGKILL) part way: the target's record is the old one
// or the whole new one, the program file is the whole old or the whole new
// program, and the program left behind runs on from the index it holds.
#include <gtest/gtest.h>

#include <chrono>
#include <random>

#include "e2e/faults/run_place.h"
#include "e2e/faults/trace_gate.h"

namespace rotline_faults {
namespace {

const char* const kCrashList = "alpha\r\nbeta\r\ngamma\r\n";

struct TraceLine {
    std::string kind, what;
};

std::vector<TraceLine> ReadTraceLines(const std::vector<std::string>& lines) {
    std::vector<TraceLine> ops;
    for (const std::string& line : lines) {
        std::istringstream fields(line);
        int number = 0;
        TraceLine op;
        fields >> number >> op.kind;
        std::getline(fields >> std::ws, op.what);
        ops.push_back(op);
    }
    return ops;
}

std::vector<std::string> SplitLines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line))
        lines.push_back(line);
    return lines;
}

// The 1-based number of the first operation of `kind`; 0 when there is none.
size_t NumberOf(const std::vector<TraceLine>& ops, const std::string& kind) {
    for (size_t i = 0; i < ops.size(); i++)
        if (ops[i].kind == kind)
            return i + 1;
    return 0;
}

const IndexPlace& Index() {
    static IndexPlace index = FindIndexPlace();
    return index;
}

std::string WithIndex(const std::string& program, uint16_t value) {
    std::string image = program;
    image[Index().offset] = static_cast<char>(value & 0xFF);
    image[Index().offset + 1] = static_cast<char>(value >> 8);
    return image;
}

// The names in dir other than the run's own three files.
std::set<std::string> Leftovers(const std::string& dir) {
    std::set<std::string> names = Entries(dir);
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
        RunPlace timing(kCrashList, program);
        auto started = std::chrono::steady_clock::now();
        pid_t pid = StartProgram(timing.exe(), timing.dir(), timing.Environment());
        EXPECT_EQ(WaitForProgram(pid), 0);
        long took = std::chrono::duration_cast<std::chrono::microseconds>(
                        std::chrono::steady_clock::now() - started)
                        .count();
        whole = i == 0 ? took : std::min(whole, took);
    }
    return whole;
}

TEST(Crash, KilledBeforeEachOperation) {
    ASSERT_TRUE(Index().found);
    std::vector<TraceLine> ops;
    {
        RunPlace reference(kCrashList);
        RunResult run = reference.Run({{"ROTLINE_FAULT_TRACE", reference.outside("trace")}});
        ASSERT_EQ(run.exitCode, 0) << run.out;
        ops = ReadTraceLines(SplitLines(ReadWholeFile(reference.outside("trace"))));
    }
    // The target's one write comes before any write of the program.
    const size_t targetWrite = NumberOf(ops, "write");
    const size_t create = NumberOf(ops, "image-create");
    const size_t link = NumberOf(ops, "image-link");
    const size_t rename = NumberOf(ops, "image-rename");
    ASSERT_TRUE(targetWrite > 0 && create > targetWrite && link > create && rename == link + 1);
    const std::string copyName = std::filesystem::path(ops[link - 1].what).filename();
    EXPECT_EQ(copyName, ".~rotline.new");

    for (size_t k = 1; k <= ops.size() + 1; k++) {
        SCOPED_TRACE(k <= ops.size() ? "killed before operation " + std::to_string(k) + " " +
                                           ops[k - 1].kind + " " + ops[k - 1].what
                                     : std::string("not killed"));
        RunPlace place(kCrashList);
        TraceGate gate(place.outside("trace"));
        ASSERT_TRUE(gate.made());
        pid_t pid = StartProgram(place.exe(), place.dir(),
                                 place.Environment({{"ROTLINE_FAULT_TRACE", gate.path()}}));
        ASSERT_GT(pid, 0);
        bool held = gate.HoldBefore(pid, k);
        EXPECT_EQ(held, k <= ops.size());
        if (held)
            kill(pid, SIGKILL);
        else
            gate.Release(pid);
        int code = WaitForProgram(pid);
        EXPECT_EQ(code, held ? 128 + SIGKILL : 0);
        std::vector<TraceLine> passed = ReadTraceLines(gate.passed());
        ASSERT_EQ(passed.size(), std::min(k - 1, ops.size()));
        for (size_t i = 0; i < passed.size(); i++)
            EXPECT_EQ(passed[i].kind, ops[i].kind) << "operation " << i + 1;

        bool written = k > targetWrite, stored = k > rename;
        EXPECT_TRUE(place.target() ==
                    (written ? TargetWith(place.originalTarget(), "beta") : place.originalTarget()))
            << "slot holds \"" << TextSlot(place.target()) << "\"";
        std::string program = place.program();
        EXPECT_TRUE(program ==
                    (stored ? WithIndex(place.originalProgram(), 3) : place.originalProgram()))
            << "index " << WordAt(program, Index().offset) << ", size " << program.size();
        // The new program is written without a name: only a kill after it got
        // one and before it took the old one's place leaves it behind.
        std::set<std::string> left = Leftovers(place.dir());
        if (held && k > link && k <= rename)
            EXPECT_EQ(left, std::set<std::string>{copyName});
        else
            EXPECT_EQ(left.size(), 0u);

        RunResult next = place.Run();
        EXPECT_EQ(next.exitCode, 0) << next.out;
        EXPECT_EQ(TextSlot(place.target()), stored ? "gamma" : "beta");
        EXPECT_EQ(WordAt(place.program(), Index().offset), stored ? 4 : 3);
        EXPECT_EQ(Leftovers(place.dir()).size(), 0u) << "the next run left a file behind";
    }
}

// A signal at a random moment of a run, from its start to about its end.
// SIGTERM waits while the new program is put in place, so it leaves nothing
// behind; SIGKILL cannot be held off and may leave the named copy.
TEST(Crash, KilledAtRandomMoments) {
    ASSERT_TRUE(Index().found);
    long whole = WholeRunMicroseconds(ROTLINE_BIN);
    std::mt19937 random(20240611);
    std::uniform_int_distribution<long> delay(0, whole);
    std::map<std::string, int> seen;
    for (int run = 0; run < 40; run++) {
        const int signal = run % 2 == 0 ? SIGKILL : SIGTERM;
        long wait = delay(random);
        SCOPED_TRACE("run " + std::to_string(run) + ": " + strsignal(signal) + " after " +
                     std::to_string(wait) + " us");
        RunPlace place(kCrashList);
        pid_t pid = StartProgram(place.exe(), place.dir(), place.Environment());
        ASSERT_GT(pid, 0);
        std::this_thread::sleep_for(std::chrono::microseconds(wait));
        kill(pid, signal);
        int code = WaitForProgram(pid);
        EXPECT_TRUE(code == 128 + signal || code == 0) << code;

        std::string target = place.target(), program = place.program();
        std::string newTarget = TargetWith(place.originalTarget(), "beta");
        std::string newProgram = WithIndex(place.originalProgram(), 3);
        bool written = target == newTarget, stored = program == newProgram;
        EXPECT_TRUE(written || target == place.originalTarget())
            << "slot holds \"" << TextSlot(target) << "\"";
        EXPECT_TRUE(stored || program == place.originalProgram())
            << "index " << WordAt(program, Index().offset) << ", size " << program.size();
        // The index moves on only after the line is in the target.
        EXPECT_TRUE(written || !stored);
        std::set<std::string> left = Leftovers(place.dir());
        if (signal == SIGKILL)
            EXPECT_TRUE(OnlyTheNewCopy(left)) << left.size() << " files left";
        else
            EXPECT_EQ(left.size(), 0u) << "a file left behind";
        seen[std::string(written ? "written" : "unwritten") + (stored ? "+stored" : "") +
             (left.empty() ? "" : "+leftover")]++;

        RunResult next = place.Run();
        EXPECT_EQ(next.exitCode, 0) << next.out;
        EXPECT_EQ(TextSlot(place.target()), stored ? "gamma" : "beta");
        EXPECT_EQ(Leftovers(place.dir()).size(), 0u) << "the next run left a file behind";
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
    ASSERT_TRUE(Index().found);
    std::vector<TraceLine> ops;
    {
        RunPlace reference(kCrashList);
        reference.Run({{"ROTLINE_FAULT_TRACE", reference.outside("trace")}});
        ops = ReadTraceLines(SplitLines(ReadWholeFile(reference.outside("trace"))));
    }
    const size_t rename = NumberOf(ops, "image-rename");
    ASSERT_GT(rename, 0u);
    RunPlace place(kCrashList);
    TraceGate gate(place.outside("trace"));
    ASSERT_TRUE(gate.made());
    pid_t held = StartProgram(place.exe(), place.dir(),
                              place.Environment({{"ROTLINE_FAULT_TRACE", gate.path()}}));
    ASSERT_TRUE(gate.HoldBefore(held, rename));
    std::string copy = ReadWholeFile(place.file(".~rotline.new"));

    RunResult other = place.Run();
    EXPECT_EQ(other.exitCode, 3) << other.out;
    EXPECT_TRUE(ReadWholeFile(place.file(".~rotline.new")) == copy);
    EXPECT_TRUE(place.program() == place.originalProgram());

    gate.Release(held);
    EXPECT_EQ(WaitForProgram(held), 0);
    EXPECT_EQ(Leftovers(place.dir()).size(), 0u);
    EXPECT_EQ(WordAt(place.program(), Index().offset), 3);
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
    RunPlace place(kCrashList, ROTLINE_SHIPPED_BIN);
    int killed = 0;
    for (int run = 0; run < 150; run++) {
        pid_t pid = StartProgram(place.exe(), place.dir(), place.Environment());
        ASSERT_GT(pid, 0);
        std::this_thread::sleep_for(std::chrono::microseconds(delay(random)));
        kill(pid, SIGKILL);
        killed += WaitForProgram(pid) == 128 + SIGKILL;
    }
    RunResult last = place.Run();
    EXPECT_EQ(last.exitCode, 0) << last.out;
    EXPECT_EQ(Entries(place.dir()), (std::set<std::string>{kListName, kTargetName, kExeName}));
    uint16_t value = 0;
    std::string why;
    EXPECT_TRUE(IsProgramWithIndex(place.originalProgram(), place.program(), index, &value, &why))
        << why;
    EXPECT_TRUE(
        HoldsOneOf(place.originalTarget(), place.target(), {"alpha", "beta", "gamma"}, &why))
        << why;
    std::cout << killed << " of 150 runs killed before their end\n";
}

} // namespace
} // namespace rotline_faults
