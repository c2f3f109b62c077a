// Several runs of the program at once, over and over, on one target file: every
// run ends on one of its own ends, the program file is always a whole program
// that runs, and the target always holds one of the list's lines with the rest
// of the file as it was. Separate copies beside another application that
// updates the same record under its lock: no run fails, and no update of the
// other application is lost.
#include <gtest/gtest.h>

#include <functional>
#include <mutex>
#include <thread>

#include "e2e/faults/fault_place.h"

namespace rotline_faults {
namespace {

constexpr int kWorkers = 4;
constexpr int kRunsEach = 50;

// Usable lines that cleaning changes: trailing blanks, a tab, one too long.
std::string StressList() {
    return "; lines written in turn\r\n"
           "alpha\r\n"
           "beta   \r\n"
           "\r\n"
           "gam\tma\r\n"
           " an indented comment\r\n" +
           std::string(70, 'L') + "\r\n" + "delta";
}

const std::vector<std::string> kCleanedLines = {"alpha", "beta", "gam*ma", std::string(60, 'L'),
                                                "delta"};

// The target read under a shared record lock, waited for, so that no write is
// caught half done.
std::string ReadTargetLocked(const std::string& path) {
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return "";
    struct flock region = {};
    region.l_type = F_RDLCK;
    region.l_whence = SEEK_SET;
    region.l_start = 0;
    region.l_len = kRecordSize;
    std::string bytes;
    if (fcntl(fd, F_OFD_SETLKW, &region) == 0) {
        char buffer[8192];
        ssize_t n;
        while ((n = read(fd, buffer, sizeof buffer)) > 0)
            bytes.append(buffer, static_cast<size_t>(n));
    }
    close(fd);
    return bytes;
}

struct Tally {
    std::mutex mutex;
    std::map<int, int> exitCodes;
    std::vector<std::string> problems;

    void Note(int code, const std::string& problem) {
        std::lock_guard<std::mutex> hold(mutex);
        exitCodes[code]++;
        if (!problem.empty() && problems.size() < 20)
            problems.push_back(problem);
    }
};

// What is wrong with a run that ended with result and row 2 of its screen; empty for nothing.
using Judge = std::function<std::string(const RunResult& result, const std::string& row)>;

// Loops running at once, each in a thread of its own, each runsEach runs of
// programOf(loop) in the place, one after the other; every problem is reported.
void RunLoops(const FaultPlace& place, int loops, int runsEach,
              const std::function<std::string(int)>& programOf, const Judge& judge, Tally* tally) {
    auto loop = [&](int id) {
        std::string dump = place.Aside("screen-" + std::to_string(id));
        RunOptions options;
        options.cwd = place.dir.path();
        options.env = place.Environment({{"ROTLINE_SCREEN_DUMP", dump}});
        for (int run = 0; run < runsEach; run++) {
            unlink(dump.c_str());
            RunResult result = RunProgram(programOf(id), options);
            std::string row;
            if (FileExists(dump))
                row = TrimRight(ParseScreenDump(ReadWholeFile(dump)).Row(2));
            std::string problem = judge(result, row);
            if (!problem.empty())
                problem =
                    "loop " + std::to_string(id) + " run " + std::to_string(run) + ": " + problem;
            tally->Note(result.exitCode, problem);
        }
    };
    std::vector<std::thread> threads;
    for (int id = 0; id < loops; id++)
        threads.emplace_back(loop, id);
    for (auto& t : threads)
        t.join();
    for (const std::string& problem : tally->problems)
        ADD_FAILURE() << problem;
}

std::string EndProblem(const RunResult& result, const std::string& row) {
    return "exit " + std::to_string(result.exitCode) + ", row 2 \"" + row + "\", output " +
           result.out;
}

TEST(Stress, CopiesRunningAtOnceKeepTheFilesWhole) {
    IndexPlace index = FindIndexPlace(ROTLINE_BIN);
    ASSERT_TRUE(index.found);
    FaultPlace place(StressList());
    Tally tally;
    RunLoops(
        place, kWorkers, kRunsEach, [&](int) { return place.Exe(); },
        [&](const RunResult& result, const std::string& row) -> std::string {
            // A lock another run holds is waited for; the program file may
            // have been replaced by another run meanwhile.
            if (row != kDoneRow || (result.exitCode != 0 && result.exitCode != 3))
                return EndProblem(result, row);
            uint16_t value = 0;
            std::string why;
            if (!IsProgramWithIndex(place.OriginalExe(), place.ExeBytes(), index, &value, &why))
                return "the program file: " + why;
            if (!HoldsOneOf(place.OriginalTarget(), ReadTargetLocked(place.dir.file(kTargetName)),
                            kCleanedLines, &why))
                return "the target: " + why;
            return "";
        },
        &tally);

    std::string summary;
    for (auto& [code, count] : tally.exitCodes)
        summary += " exit " + std::to_string(code) + ": " + std::to_string(count);
    RecordProperty("exit_codes", summary);
    std::cout << "runs by exit code:" << summary << "\n";
    EXPECT_GT(tally.exitCodes[0], 0);

    // Alone again, the program carries on from whatever index the last replacement left.
    uint16_t before = 0, after = 0;
    std::string why;
    ASSERT_TRUE(IsProgramWithIndex(place.OriginalExe(), place.ExeBytes(), index, &before, &why))
        << why;
    RunResult last = place.Run();
    EXPECT_EQ(last.exitCode, 0) << last.out;
    ASSERT_TRUE(IsProgramWithIndex(place.OriginalExe(), place.ExeBytes(), index, &after, &why))
        << why;
    uint16_t used = before > kCleanedLines.size() ? 1 : before;
    EXPECT_EQ(SlotText(place.Target()), kCleanedLines[used - 1]);
    EXPECT_EQ(after, used + 1);
    EXPECT_EQ(place.Entries(), (std::set<std::string>{kListName, kTargetName, kExeName}));
}

// The counter the other application keeps in record 0, outside the text field.
constexpr size_t kCounterAt = 2;

uint32_t CounterOf(const std::string& target) {
    uint32_t counter = 0;
    for (int i = 3; i >= 0; i--)
        counter = counter << 8 | static_cast<uint8_t>(target.at(kCounterAt + i));
    return counter;
}

// The target with the counter's bytes as in original, for the comparison of the rest.
std::string WithoutCounter(std::string target, const std::string& original) {
    if (target.size() >= kCounterAt + 4)
        target.replace(kCounterAt, 4, original, kCounterAt, 4);
    return target;
}

// The other application, updating until the object goes or Stop is called.
class CounterUpdater {
  public:
    explicit CounterUpdater(const std::string& file) {
        int input[2], output[2];
        // Not inherited by the runs started meanwhile, which would keep the helper going.
        if (pipe2(input, O_CLOEXEC) != 0 || pipe2(output, O_CLOEXEC) != 0)
            return;
        std::string size = std::to_string(kRecordSize), at = std::to_string(kCounterAt);
        pid_ = fork();
        if (pid_ == 0) {
            dup2(input[0], 0);
            dup2(output[1], 1);
            execl(ROTLINE_COUNTER_UPDATER, ROTLINE_COUNTER_UPDATER, file.c_str(), size.c_str(),
                  at.c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
        close(input[0]);
        close(output[1]);
        input_ = input[1];
        output_ = output[0];
    }
    ~CounterUpdater() {
        Stop();
    }
    // Ends the helper; the number of updates it made, or -1 when it failed.
    long Stop() {
        if (pid_ <= 0)
            return -1;
        close(input_);
        std::string said;
        char c;
        while (read(output_, &c, 1) == 1)
            said += c;
        close(output_);
        int code = WaitForProgram(pid_);
        pid_ = -1;
        return code == 0 && !said.empty() ? std::stol(said) : -1;
    }

  private:
    pid_t pid_ = -1;
    int input_ = -1, output_ = -1;
};

#if defined(ROTLINE_SANITIZED)
constexpr int kRunsPerLoop = 50;
#else
constexpr int kRunsPerLoop = 200;
#endif

TEST(Stress, SeparateCopiesBesideAnotherUpdaterLoseNothing) {
    constexpr int kLoops = 16;
    FaultPlace place(StressList());
    const std::string original = place.OriginalTarget();
    std::vector<std::string> copies;
    for (int id = 0; id < kLoops; id++) {
        copies.push_back(place.Aside("copy-" + std::to_string(id)));
        CopyFile(ROTLINE_BIN, copies.back());
        chmod(copies.back().c_str(), 0755);
    }
    Tally tally;
    CounterUpdater first(place.dir.file(kTargetName)), second(place.dir.file(kTargetName));
    RunLoops(
        place, kLoops, kRunsPerLoop, [&](int id) { return copies[id]; },
        [&](const RunResult& result, const std::string& row) -> std::string {
            if (result.exitCode != 0 || row != kDoneRow)
                return EndProblem(result, row);
            std::string why;
            if (!HoldsOneOf(original,
                            WithoutCounter(ReadTargetLocked(place.dir.file(kTargetName)), original),
                            kCleanedLines, &why))
                return "the target: " + why;
            return "";
        },
        &tally);
    long updates = first.Stop(), more = second.Stop();

    EXPECT_EQ(tally.exitCodes[0], kLoops * kRunsPerLoop);
    ASSERT_GE(updates, 0);
    ASSERT_GE(more, 0);
    std::cout << "updates of the other application: " << updates + more << "\n";
    std::string target = place.Target();
    EXPECT_EQ(CounterOf(target), CounterOf(original) + static_cast<uint32_t>(updates + more))
        << "updates lost";
    std::string why;
    EXPECT_TRUE(HoldsOneOf(original, WithoutCounter(target, original), kCleanedLines, &why)) << why;
}

} // namespace
} // namespace rotline_faults
