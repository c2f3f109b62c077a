// ROTLINE.EXE run again and again under DOSBox: the list walked and wrapped,
// the index carried in the executable's own two bytes, a copy keeping its own
// index, a read-only executable, and the update without SHARE's locks.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "harness/dosbox.h"
#include "harness/images.h"
#include "support/run_place.h"
#include "support/target_record.h"

namespace {

const std::vector<std::string> kList = {"; lines to rotate", "one", "", "two", " skipped", "three"};

void PutRun(const DosBox& dos, const std::string& folder = "") {
    dos.Put(folder + kListName, DosLines(kList));
    dos.Put(folder + "DATA\\STORE.DAT", MakeTargetRecord(512, "before"));
}

} // namespace

TEST(DosRotation, SuccessiveRunsWalkTheListAndWrapAsOnLinux) {
    DosBox dos;
    dos.PutRotline();
    PutRun(dos);
    std::vector<std::string> batch = {"SET RL=DATA", "COPY ROTLINE.EXE E0.EXE"};
    constexpr int kRuns = 5;
    for (int run = 1; run <= kRuns; run++) {
        std::string n = std::to_string(run);
        batch.push_back("RUN R" + n + " ROTLINE.EXE");
        batch.push_back("COPY ROTLINE.EXE E" + n + ".EXE");
        batch.push_back("COPY DATA\\STORE.DAT D" + n + ".DAT");
    }
    dos.Run(batch);

    RunPlace host(ROTLINE_BIN, {"", "", "DATA"});
    host.env = {{"RL", "DATA"}};
    host.WriteList(DosLines(kList));
    host.WriteTarget(MakeTargetRecord(512, "before"));

    const char* lines[kRuns] = {"two", "three", "one", "two", "three"};
    const int16_t stored[kRuns] = {3, 4, 2, 3, 4};
    uint64_t dosIndex = DosIndexOffset(), hostedIndex = HostedIndexOffset();
    std::string previous = dos.Get("E0.EXE");
    for (int run = 1; run <= kRuns; run++) {
        SCOPED_TRACE("run " + std::to_string(run));
        std::string n = std::to_string(run);
        EXPECT_EQ(dos.End("R" + n).exitCode, 0);
        std::string store = dos.Get("D" + n + ".DAT");
        EXPECT_EQ(SlotText(store), lines[run - 1]);
        std::string exe = dos.Get("E" + n + ".EXE");
        EXPECT_EQ(StoredIndex(exe, dosIndex), stored[run - 1]);
        // Only the index's two bytes may differ from the run before.
        for (uint64_t offset : DifferingOffsets(previous, exe))
            EXPECT_TRUE(offset == dosIndex || offset == dosIndex + 1) << "byte " << offset;
        previous = exe;

        ASSERT_EQ(host.Run().exitCode, 0);
        EXPECT_TRUE(host.Target() == store) << "the two builds leave different target files";
        EXPECT_EQ(host.StoredIndex(hostedIndex), stored[run - 1]);
    }
}

TEST(DosRotation, ACopyElsewhereUnderAnotherNameKeepsItsOwnIndex) {
    DosBox dos;
    dos.PutRotline();
    dos.PutRotline("SUB\\OTHER.EXE");
    PutRun(dos, "SUB\\");
    dos.Run(
        {"SET RL=DATA", "CD SUB", "\\RUN.EXE \\R1 OTHER.EXE", "\\RUN.EXE \\R2 OTHER.EXE", "CD \\"});
    EXPECT_EQ(dos.End("R1").exitCode, 0);
    EXPECT_EQ(dos.End("R2").exitCode, 0);
    EXPECT_EQ(SlotText(dos.Get("SUB\\DATA\\STORE.DAT")), "three");
    EXPECT_EQ(StoredIndex(dos.Get("SUB\\OTHER.EXE"), DosIndexOffset()), 4);
    EXPECT_TRUE(dos.Get("ROTLINE.EXE") == ReadWholeFile(ROTLINE_EXE))
        << "the file it was copied from changed";
}

TEST(DosRotation, AnExecutableThatCannotBeWrittenLeavesTheRunCompleteWithCode3) {
    // DOSBox keeps no DOS attributes of its own (int 21h AX=4301h succeeds and
    // changes nothing), but a host file without write permission cannot be
    // opened for writing there: DOS's read-only file, result 5.
    DosBox dos;
    dos.PutRotline();
    PutRun(dos);
    ASSERT_EQ(chmod(dos.file("ROTLINE.EXE").c_str(), 0444), 0);
    dos.Run({"SET RL=DATA", "RUN R1 ROTLINE.EXE"}, /*unprivileged=*/true);
    DosEnd end = dos.End("R1");
    EXPECT_EQ(end.exitCode, 3);
    EXPECT_EQ(end.screen.Row(2).rfind("New line stored by", 0), 0u) << "the completion screen";
    // Below the screen, one line through DOS says what the screen does not.
    std::string below;
    for (int row = 5; row < end.screen.rows; row++)
        below += end.screen.Row(row);
    EXPECT_EQ(below.rfind("rotline: the line was written, but its position in the list could not "
                          "be stored: access denied; the next run writes the same line again",
                          0),
              0u)
        << below;
    EXPECT_EQ(SlotText(dos.Get("DATA\\STORE.DAT")), "two");
    EXPECT_TRUE(dos.Get("ROTLINE.EXE") == ReadWholeFile(ROTLINE_EXE)) << "the executable changed";
}

// On 40 columns the completion screen's last row runs on into the next: the
// note begins below it, not over its end.
TEST(DosRotation, TheNoteOfCode3BeginsBelowAWrappedRow) {
    DosBox dos;
    dos.PutRotline();
    PutRun(dos);
    ASSERT_EQ(chmod(dos.file("ROTLINE.EXE").c_str(), 0444), 0);
    dos.Run({"SET RL=DATA", "\\PREP.EXE MODE 1", "RUN R1 ROTLINE.EXE"}, /*unprivileged=*/true);
    DosEnd end = dos.End("R1");
    EXPECT_EQ(end.exitCode, 3);
    ASSERT_EQ(end.screen.columns, 40);
    const std::string note = "Run it again for the next line, or name a line by its index.";
    EXPECT_EQ(end.screen.Row(4), note.substr(0, 40));
    EXPECT_EQ(end.screen.Row(5).rfind(note.substr(40), 0), 0u) << end.screen.Row(5);
    EXPECT_EQ(end.screen.Row(6).rfind("rotline: the line was written", 0), 0u) << end.screen.Row(6);
}

TEST(DosRotation, WithoutShareEveryLockFailsAndTheUpdateGoesOn) {
    DosBox dos;
    dos.PutRotline();
    PutRun(dos);
    dos.Run({"SET RL=DATA", "RUN L PREP.EXE LOCK DATA\\STORE.DAT", "RUN R1 ROTLINE.EXE"});
    EXPECT_EQ(dos.End("L").exitCode, 1) << "DOSBox answers a region lock with invalid function";
    EXPECT_EQ(dos.End("R1").exitCode, 0);
    EXPECT_EQ(SlotText(dos.Get("DATA\\STORE.DAT")), "two");
}
