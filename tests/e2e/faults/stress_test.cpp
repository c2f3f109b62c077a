// Several copies of the program running at once, over and over, on one target
// file and one executable: every run ends on one of its own ends, the program
// file is always a whole program that runs, and the target always holds one of
// the list's lines with the rest of the file as it was.
#include <gtest/gtest.h>

#include <mutex>
#include <thread>

#include "e2e/faults/run_place.h"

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
// caught half done; the runs refused meanwhile end on their read failure.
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

TEST(Stress, CopiesRunningAtOnceKeepTheFilesWhole) {
    IndexPlace index = FindIndexPlace();
    ASSERT_TRUE(index.found);
    RunPlace place(StressList());
    Tally tally;

    auto worker = [&](int id) {
        std::string dump = place.outside("screen-" + std::to_string(id));
        RunOptions options;
        options.cwd = place.dir();
        options.env = place.Environment({{"ROTLINE_SCREEN_DUMP", dump}});
        for (int run = 0; run < kRunsEach; run++) {
            std::string at = "worker " + std::to_string(id) + " run " + std::to_string(run) + ": ";
            unlink(dump.c_str());
            RunResult result = RunProgram(place.exe(), options);
            std::string problem;
            std::string row;
            if (FileExists(dump))
                row = TrimRight(ParseScreenDump(ReadWholeFile(dump)).Row(2));
            // Refused the record lock, or the program file replaced by another copy meanwhile.
            bool ownEnd = (result.exitCode == 0 && row == kDoneRow) ||
                          (result.exitCode == 1 && row == "Error reading STORE.DAT") ||
                          (result.exitCode == 3 && row == kDoneRow);
            if (!ownEnd)
                problem = at + "exit " + std::to_string(result.exitCode) + ", row 2 \"" + row +
                          "\", output " + result.out;
            uint16_t value = 0;
            std::string why;
            if (problem.empty() &&
                !IsProgramWithIndex(place.originalProgram(), place.program(), index, &value, &why))
                problem = at + "the program file: " + why;
            if (problem.empty() &&
                !HoldsOneOf(place.originalTarget(), ReadTargetLocked(place.file(kTargetName)),
                            kCleanedLines, &why))
                problem = at + "the target: " + why;
            tally.Note(result.exitCode, problem);
        }
    };
    std::vector<std::thread> workers;
    for (int id = 0; id < kWorkers; id++)
        workers.emplace_back(worker, id);
    for (auto& w : workers)
        w.join();

    for (const std::string& problem : tally.problems)
        ADD_FAILURE() << problem;
    std::string summary;
    for (auto& [code, count] : tally.exitCodes)
        summary += " exit " + std::to_string(code) + ": " + std::to_string(count);
    RecordProperty("exit_codes", summary);
    std::cout << "runs by exit code:" << summary << "\n";
    EXPECT_GT(tally.exitCodes[0], 0);

    // Alone again, the program carries on from whatever index the last replacement left.
    uint16_t before = 0, after = 0;
    std::string why;
    ASSERT_TRUE(IsProgramWithIndex(place.originalProgram(), place.program(), index, &before, &why))
        << why;
    RunResult last = place.Run();
    EXPECT_EQ(last.exitCode, 0) << last.out;
    ASSERT_TRUE(IsProgramWithIndex(place.originalProgram(), place.program(), index, &after, &why))
        << why;
    uint16_t used = before > kCleanedLines.size() ? 1 : before;
    EXPECT_EQ(TextSlot(place.target()), kCleanedLines[used - 1]);
    EXPECT_EQ(after, used + 1);
    EXPECT_EQ(Entries(place.dir()), (std::set<std::string>{kListName, kTargetName, kExeName}));
}

} // namespace
} // namespace rotline_faults
