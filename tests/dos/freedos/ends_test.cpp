// The ends that come in the middle of a run on a real kernel: Ctrl-Break
// pressed on the keyboard, and the list's disk taken out of its drive while
// the run reads it. Each ends at once, with the record old or new, and leaves
// its report and the prompt after it where the user sees them.
#include <gtest/gtest.h>

#include "harness/freedos.h"
#include "harness/images.h"
#include "support/cross_scenario.h"
#include "support/run_place.h"
#include "support/target_record.h"

namespace {

// A list that takes the run a while to read: comment lines over most of a
// floppy, and its one usable line last. Each line is 64 bytes, so that every
// 128-byte block the run reads begins at a line start, and is read by the
// test for the end of the list.
std::string LongList() {
    std::string comment = "; a comment line that the run reads and skips, as it reads all";
    comment.resize(62, '.');
    comment += "\r\n";
    std::string list;
    while (list.size() + comment.size() < 1200 * 1024)
        list += comment;
    return list + "the one line\r\n";
}

const std::string kBefore = MakeTargetRecord(512, "before");

// Where the screen's text ends: the row below the last that holds any.
int RowBelowText(const ScreenDump& screen) {
    for (int row = screen.rows - 1; row >= 0; row--)
        if (screen.Row(row).find_first_not_of(' ') != std::string::npos)
            return row + 1;
    return 0;
}

} // namespace

// The run on drive B:, its list there, the target on C:.
void PutLongRun(FreeDos& dos) {
    dos.PutRotline();
    dos.Put("DATA\\STORE.DAT", kBefore);
    dos.UseDriveB(DriveB::kFloppy);
    dos.PutB(kListName, LongList());
}

void ExpectCursorInSight(const DosEnd& end) {
    EXPECT_LT(end.screen.cursorRow, end.screen.rows) << "the prompt comes below the screen";
    EXPECT_EQ(end.screen.cursorColumn, 0);
}

TEST(FreeDosEnds, CtrlBreakDuringARunEndsItWith255AndTheCursorInSight) {
    FreeDos dos;
    PutLongRun(dos);
    // With BREAK ON the kernel looks for Ctrl-Break at every call, not only at
    // the console's.
    dos.MonitorAfterSignal("sendkey ctrl-pause", 500);
    dos.Run({"SET RL=C:\\DATA", "BREAK ON", "B:", "C:\\PREP.EXE SIGNAL",
             "C:\\RUN.EXE C:\\T C:\\ROTLINE.EXE", "BREAK OFF", "C:"});
    DosEnd end = dos.End("T");
    EXPECT_EQ(end.exitCode, 255);
    ExpectCursorInSight(end);
    std::string after = dos.Get("DATA\\STORE.DAT");
    EXPECT_TRUE(after == kBefore || after == MakeTargetRecord(512, "the one line"))
        << "a torn record: " << SlotText(after);
    const int16_t stored = StoredIndex(dos.Get("ROTLINE.EXE"), DosIndexOffset());
    EXPECT_TRUE(stored == 2 || stored == 1) << stored;
}

TEST(FreeDosEnds, AListWhoseDiskIsTakenOutStopsWithItsRuntimeErrorInSight) {
    FreeDos dos;
    PutLongRun(dos);
    dos.MonitorAfterSignal("eject -f floppy1", 500);
    dos.Run({"SET RL=C:\\DATA", "B:", "C:\\PREP.EXE SIGNAL", "C:\\RUN.EXE C:\\T C:\\ROTLINE.EXE",
             "C:"});
    DosEnd end = dos.End("T");
    // The read fails with the critical error that the handler failed, as 150
    // + n: the floppy drive of QEMU whose disk went answers "general failure"
    // (12), where a PC's drive would answer "not ready" (2).
    EXPECT_EQ(end.exitCode, 162);
    ExpectCursorInSight(end);
    // The report on the row below the screen's text, the cursor below it.
    EXPECT_EQ(end.screen.cursorRow, RowBelowText(end.screen));
    const int row = RowBelowText(end.screen) - 1;
    ASSERT_GE(row, 0);
    EXPECT_EQ(
        end.screen.Row(row).rfind("Runtime error " + std::to_string(end.exitCode) + " at ", 0), 0u)
        << end.screen.Row(row);
    EXPECT_TRUE(dos.Get("DATA\\STORE.DAT") == kBefore) << "the target changed";
    EXPECT_TRUE(dos.Get("ROTLINE.EXE") == ReadWholeFile(ROTLINE_EXE)) << "the index was stored";
}
