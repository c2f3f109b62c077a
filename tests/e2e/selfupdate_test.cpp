// The index carried from run to run inside the rotline executable itself, as
// it ships.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "support/run.h"
#include "support/scratch.h"

namespace fs = std::filesystem;

namespace {

constexpr size_t kRecordSize = 6331;
constexpr size_t kSlotLength = 1297;
constexpr uint16_t kBuiltInIndex = 2;

std::string TargetRecord(const std::string& text) {
    std::string record(kRecordSize, '\0');
    record[0] = 0x00; // version 512, little-endian
    record[1] = 0x02;
    record[kSlotLength] = static_cast<char>(text.size());
    record.replace(kSlotLength + 1, text.size(), text);
    return record;
}

std::string TextSlot(const std::string& targetFile) {
    std::string record = ReadWholeFile(targetFile);
    size_t length = static_cast<uint8_t>(record.at(kSlotLength));
    return record.substr(kSlotLength + 1, length);
}

std::string DosLines(const std::vector<std::string>& lines) {
    std::string text;
    for (auto& line : lines)
        text += line + "\r\n";
    return text;
}

std::string LineName(int n) {
    return "line " + std::to_string(n);
}

std::set<std::string> Entries(const std::string& dir) {
    std::set<std::string> names;
    for (auto& entry : fs::directory_iterator(dir))
        names.insert(entry.path().filename());
    return names;
}

struct stat StatOf(const std::string& path) {
    struct stat st {};
    EXPECT_EQ(lstat(path.c_str(), &st), 0) << path;
    return st;
}

uint16_t WordAt(const std::string& bytes, size_t at) {
    return static_cast<uint16_t>(static_cast<uint8_t>(bytes.at(at)) |
                                 static_cast<uint8_t>(bytes.at(at + 1)) << 8);
}

std::vector<size_t> Differences(const std::string& a, const std::string& b) {
    std::vector<size_t> at;
    for (size_t i = 0; i < a.size() && i < b.size(); i++)
        if (a[i] != b[i])
            at.push_back(i);
    return at;
}

// One place to run the program: a directory with the list (the current
// directory of every run) and the target file, and the program's own directory.
class Place {
  public:
    explicit Place(const std::vector<std::string>& lines) {
        fs::create_directory(work());
        fs::create_directory(bin());
        WriteWholeFile(work() + "/ROTLINE.LST", DosLines(lines));
        WriteWholeFile(target(), TargetRecord("old text"));
        CopyFile(ROTLINE_SHIPPED_BIN, exe());
    }
    std::string work() const {
        return scratch_.file("work");
    }
    std::string bin() const {
        return scratch_.file("bin");
    }
    std::string exe() const {
        return bin() + "/rotline";
    }
    std::string target() const {
        return work() + "/STORE.DAT";
    }
    const ScratchDir& scratch() const {
        return scratch_;
    }

    RunResult RunCopy(const std::string& program, std::vector<std::string> args = {}) const {
        RunOptions options;
        options.cwd = work();
        options.args = std::move(args);
        options.env = {{"RL", work()}};
        return RunProgram(program, options);
    }
    RunResult Run(std::vector<std::string> args = {}) const {
        return RunCopy(exe(), std::move(args));
    }

  private:
    ScratchDir scratch_;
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
        Place place(NumberedLines(300));
        std::string before = ReadWholeFile(place.exe());
        RunResult run = place.Run({"255"});
        EXPECT_EQ(run.exitCode, 0) << run.out;
        std::string after = ReadWholeFile(place.exe());
        EXPECT_EQ(after.size(), before.size());
        std::vector<size_t> changed = Differences(before, after);
        if (changed.size() != 2 || changed[1] != changed[0] + 1) {
            ADD_FAILURE() << "the first run changed " << changed.size() << " bytes";
            return size_t{0};
        }
        EXPECT_EQ(WordAt(before, changed[0]), kBuiltInIndex);
        EXPECT_EQ(WordAt(after, changed[0]), 256);
        return changed[0];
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
    ASSERT_EQ(chmod(place.exe().c_str(), 0751), 0);
    const bool root = geteuid() == 0;
    if (root) {
        ASSERT_EQ(chown(place.exe().c_str(), 1234, 5678), 0);
    }
    std::set<std::string> binEntries = Entries(place.bin());
    std::set<std::string> workEntries = Entries(place.work());

    struct Step {
        std::vector<std::string> args;
        int line;
        uint16_t stored;
    };
    // The first run starts the walk at line 1; the built-in index would start it at 2.
    const Step steps[] = {{{"1"}, 1, 2}, {{}, 2, 3}, {{}, 3, 4}, {{}, 1, 2}, {{}, 2, 3}};
    std::string before = ReadWholeFile(place.exe());
    for (const Step& step : steps) {
        SCOPED_TRACE("run writing " + LineName(step.line));
        RunResult run = place.Run(step.args);
        EXPECT_EQ(run.exitCode, 0) << run.out;
        EXPECT_EQ(TextSlot(place.target()), LineName(step.line));
        std::string after = ReadWholeFile(place.exe());
        ExpectIndexStored(before, after, step.stored);
        struct stat st = StatOf(place.exe());
        EXPECT_EQ(st.st_mode & 07777, 0751u);
        if (root) {
            EXPECT_EQ(st.st_uid, 1234u);
            EXPECT_EQ(st.st_gid, 5678u);
        }
        EXPECT_EQ(Entries(place.bin()), binEntries);
        EXPECT_EQ(Entries(place.work()), workEntries);
        before = after;
    }
}

TEST(SelfUpdate, EveryCopyKeepsItsOwnIndex) {
    Place place(NumberedLines(5));
    std::string renamed = place.bin() + "/other-name";
    std::string elsewhere = place.scratch().file("elsewhere/rotline");
    fs::create_directory(place.scratch().file("elsewhere"));
    CopyFile(place.exe(), renamed);
    CopyFile(place.exe(), elsewhere);
    std::string pristine = ReadWholeFile(place.exe());

    ASSERT_EQ(place.Run().exitCode, 0);
    EXPECT_EQ(TextSlot(place.target()), LineName(kBuiltInIndex));
    ASSERT_EQ(place.Run().exitCode, 0);
    EXPECT_EQ(TextSlot(place.target()), LineName(3));
    ExpectIndexStored(pristine, ReadWholeFile(place.exe()), 4);
    EXPECT_TRUE(ReadWholeFile(renamed) == pristine);
    EXPECT_TRUE(ReadWholeFile(elsewhere) == pristine);

    // Each copy starts from the value it holds itself, and changes only itself.
    std::string advanced = ReadWholeFile(place.exe());
    for (const std::string& copy : {renamed, elsewhere}) {
        SCOPED_TRACE(copy);
        ASSERT_EQ(place.RunCopy(copy).exitCode, 0);
        EXPECT_EQ(TextSlot(place.target()), LineName(kBuiltInIndex));
        ExpectIndexStored(pristine, ReadWholeFile(copy), 3);
    }
    EXPECT_TRUE(ReadWholeFile(place.exe()) == advanced);
}

TEST(SelfUpdate, ALinkToTheProgramStaysALink) {
    Place place(NumberedLines(5));
    std::string link = place.scratch().file("link");
    fs::create_symlink("bin/rotline", link);
    std::string pristine = ReadWholeFile(place.exe());
    std::set<std::string> scratchEntries = Entries(place.scratch().path());

    RunResult run = place.RunCopy(link);
    EXPECT_EQ(run.exitCode, 0) << run.out;
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(fs::read_symlink(link), "bin/rotline");
    ExpectIndexStored(pristine, ReadWholeFile(place.exe()), 3);
    EXPECT_EQ(Entries(place.scratch().path()), scratchEntries);
    EXPECT_EQ(Entries(place.bin()), std::set<std::string>{"rotline"});
}

// A run that cannot store its index still writes its line and shows the same
// completion screen as one that can, but ends with 3.
class Unwritable : public ::testing::Test {
  protected:
    void ExpectCompleteWithoutIndex(const Place& place, const RunResult& run,
                                    const std::string& exeBefore,
                                    const std::set<std::string>& binBefore) {
        EXPECT_EQ(run.exitCode, 3) << run.out;
        EXPECT_EQ(TextSlot(place.target()), LineName(kBuiltInIndex));
        EXPECT_TRUE(ReadWholeFile(place.exe()) == exeBefore);
        EXPECT_EQ(Entries(place.bin()), binBefore);

        Place twin(NumberedLines(5));
        RunResult success = twin.Run();
        ASSERT_EQ(success.exitCode, 0) << success.out;
        EXPECT_FALSE(success.out.empty());
        EXPECT_EQ(run.out, success.out);
    }
};

TEST_F(Unwritable, AProgramFileWithoutWriteBitsEvenForRoot) {
    Place place(NumberedLines(5));
    ASSERT_EQ(chmod(place.exe().c_str(), 0555), 0);
    std::string before = ReadWholeFile(place.exe());
    std::set<std::string> binBefore = Entries(place.bin());

    RunResult run = place.Run();
    ExpectCompleteWithoutIndex(place, run, before, binBefore);
    EXPECT_EQ(StatOf(place.exe()).st_mode & 07777, 0555u);
    // The next run finds the same index and writes the same line again.
    ASSERT_EQ(place.Run().exitCode, 3);
    EXPECT_EQ(TextSlot(place.target()), LineName(kBuiltInIndex));
}

// A directory's mode binds an ordinary user, not root: root runs the program as
// nobody. The program file is one that user may write.
TEST_F(Unwritable, AProgramDirectoryTheUserMayNotWrite) {
    const uid_t kNobody = 65534;
    const bool root = geteuid() == 0;
    Place place(NumberedLines(5));
    ASSERT_EQ(chmod(place.scratch().path().c_str(), 0755), 0);
    ASSERT_EQ(chmod(place.work().c_str(), 0755), 0);
    ASSERT_EQ(chmod(place.target().c_str(), 0666), 0);
    if (root) {
        ASSERT_EQ(chown(place.exe().c_str(), kNobody, kNobody), 0);
    }
    ASSERT_EQ(chmod(place.exe().c_str(), 0755), 0);
    ASSERT_EQ(chmod(place.bin().c_str(), root ? 0755 : 0555), 0);
    std::string before = ReadWholeFile(place.exe());
    std::set<std::string> binBefore = Entries(place.bin());

    RunOptions options;
    options.cwd = place.work();
    options.env = {{"RL", place.work()}};
    std::string program = place.exe();
    if (root) {
        options.args = {"--reuid=65534", "--regid=65534", "--clear-groups", program};
        program = "/usr/bin/setpriv";
    }
    RunResult run = RunProgram(program, options);
    ExpectCompleteWithoutIndex(place, run, before, binBefore);
}

} // namespace
