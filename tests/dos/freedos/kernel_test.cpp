// What only a real DOS kernel shows of ROTLINE.EXE, each case one boot of
// FreeDOS: a critical error raised for real (a write-protected or empty drive)
// failed without asking the user, DOS's buffered writes failing at close, a
// full floppy, the list on another drive, no SHARE, a kernel short of file
// handles or memory. The batch lines run from C:\; RUN.EXE records each end.
#include <gtest/gtest.h>

#include <functional>

#include "harness/freedos.h"
#include "harness/images.h"
#include "support/cross_scenario.h"
#include "support/golden.h"
#include "support/run_place.h"
#include "support/target_record.h"

namespace {

const std::string kList = DosLines({"; rotated", "one", "two", "three"});
const std::string kBefore = MakeTargetRecord(512, "before");

struct KernelCase {
    std::string name;
    // The machine and its files before the boot; the batch lines to run.
    std::function<void(FreeDos& dos)> setUp;
    std::vector<std::string> batch;
    // What the run left, checked after the machine powered off by itself.
    std::function<void(FreeDos& dos)> check;
};

void PrintTo(const KernelCase& c, std::ostream* out) {
    *out << c.name;
}

// The usual run in C:\: the program, its list and the target in C:\DATA.
void PutRun(FreeDos& dos) {
    dos.PutRotline();
    dos.Put(kListName, kList);
    dos.Put("DATA\\STORE.DAT", kBefore);
}

std::string ErrorRow(const DosEnd& end) {
    return end.screen.Row(2);
}

// The rows below the screen's own, where a note through DOS goes.
std::string Below(const DosEnd& end, int from) {
    std::string text;
    for (int row = from; row < end.screen.rows; row++)
        text += end.screen.Row(row);
    return text;
}

int16_t IndexOf(const std::string& program) {
    return StoredIndex(ReadWholeFile(program), DosIndexOffset());
}

const KernelCase kCases[] = {
    {"TargetOnAWriteProtectedDrive",
     [](FreeDos& dos) {
         dos.PutRotline();
         dos.Put(kListName, kList);
         dos.UseDriveB(DriveB::kFloppy, /*writeProtected=*/true);
         dos.PutB("STORE.DAT", kBefore);
     },
     {"SET RL=B:\\", "RUN T ROTLINE.EXE"},
     [](FreeDos& dos) {
         // DOS raises the critical error at the write or at the close; the
         // handler fails the call, the user is asked nothing, and the record
         // is put back or never left DOS's buffers.
         DosEnd end = dos.End("T");
         EXPECT_EQ(end.exitCode, 1);
         EXPECT_EQ(ErrorRow(end).rfind("Error ", 0), 0u) << ErrorRow(end);
         EXPECT_TRUE(ReadWholeFile(dos.fileB("STORE.DAT")) == kBefore) << "the target changed";
         EXPECT_TRUE(dos.Get("ROTLINE.EXE") == ReadWholeFile(ROTLINE_EXE))
             << "the index was stored";
     }},
    {"ProgramOnAWriteProtectedDrive",
     [](FreeDos& dos) {
         dos.Put("DATA\\STORE.DAT", kBefore);
         dos.UseDriveB(DriveB::kFloppy, /*writeProtected=*/true);
         dos.PutB("ROTLINE.EXE", ReadWholeFile(ROTLINE_EXE));
         dos.PutB(kListName, kList);
     },
     {"SET RL=C:\\DATA", "B:", "C:\\RUN.EXE C:\\T ROTLINE.EXE",
      "COPY C:\\DATA\\STORE.DAT C:\\T.DAT", "C:\\RUN.EXE C:\\U ROTLINE.EXE", "C:"},
     [](FreeDos& dos) {
         // The write of the index is buffered; DOS reports the protected disk
         // only when the file is closed. The line is written, the position not
         // stored: the next run writes the same line and says so again.
         for (const char* tag : {"T", "U"}) {
             SCOPED_TRACE(tag);
             DosEnd end = dos.End(tag);
             EXPECT_EQ(end.exitCode, 3);
             EXPECT_EQ(end.screen.Row(2).rfind("New line stored by", 0), 0u);
             EXPECT_EQ(Below(end, 5).rfind("rotline: the line was written, but its position", 0),
                       0u)
                 << Below(end, 5);
         }
         EXPECT_EQ(SlotText(dos.Get("T.DAT")), "two");
         EXPECT_EQ(SlotText(dos.Get("DATA\\STORE.DAT")), "two");
         EXPECT_TRUE(ReadWholeFile(dos.fileB("ROTLINE.EXE")) == ReadWholeFile(ROTLINE_EXE));
     }},
    {"TargetOnADriveWithNoDisk",
     [](FreeDos& dos) {
         PutRun(dos);
         dos.UseDriveB(DriveB::kEmpty);
     },
     {"SET RL=B:", "RUN T ROTLINE.EXE"},
     [](FreeDos& dos) {
         DosEnd end = dos.End("T");
         EXPECT_EQ(end.exitCode, 1);
         EXPECT_EQ(ErrorRow(end).rfind("Error ", 0), 0u) << ErrorRow(end);
         EXPECT_TRUE(dos.Get("ROTLINE.EXE") == ReadWholeFile(ROTLINE_EXE));
     }},
    {"EverythingOnAFullFloppy",
     [](FreeDos& dos) {
         dos.UseDriveB(DriveB::kFloppy, false, 360, /*full=*/true);
         dos.PutB("ROTLINE.EXE", ReadWholeFile(ROTLINE_EXE));
         dos.PutB(kListName, kList);
         dos.PutB("DATA\\STORE.DAT", kBefore);
     },
     {"B:", "SET RL=DATA", "C:\\RUN.EXE C:\\T ROTLINE.EXE",
      "C:\\RUN.EXE C:\\L ROTLINE.EXE /L > B:\\OUT.TXT", "C:"},
     [](FreeDos& dos) {
         // The record and the index are rewritten in place: no room needed.
         EXPECT_EQ(dos.End("T").exitCode, 0);
         EXPECT_EQ(SlotText(ReadWholeFile(dos.fileB("DATA\\STORE.DAT"))), "two");
         EXPECT_EQ(IndexOf(dos.fileB("ROTLINE.EXE")), 3);
         // Output that finds no room ends 4.
         EXPECT_EQ(dos.End("L").exitCode, 4);
     }},
    {"TheListOnAnotherDrive",
     [](FreeDos& dos) {
         dos.PutRotline();
         dos.Put("DATA\\STORE.DAT", kBefore);
         dos.UseDriveB(DriveB::kFloppy);
         dos.PutB(kListName, kList);
     },
     {"SET RL=C:\\DATA", "B:", "C:\\RUN.EXE C:\\T C:\\ROTLINE.EXE", "C:"},
     [](FreeDos& dos) {
         EXPECT_EQ(dos.End("T").exitCode, 0);
         EXPECT_EQ(SlotText(dos.Get("DATA\\STORE.DAT")), "two");
         EXPECT_EQ(IndexOf(dos.file("ROTLINE.EXE")), 3);
     }},
    {"NoShareKeepsNoLocksAndTheRunGoesOn",
     PutRun,
     {"SET RL=DATA", "RUN L PREP.EXE LOCK DATA\\STORE.DAT", "RUN T ROTLINE.EXE"},
     [](FreeDos& dos) {
         EXPECT_EQ(dos.End("L").exitCode, 1) << "without SHARE a region lock is invalid";
         EXPECT_EQ(dos.End("T").exitCode, 0);
         EXPECT_EQ(SlotText(dos.Get("DATA\\STORE.DAT")), "two");
     }},
    {"TheFewestFilesTheShellRunsWith",
     [](FreeDos& dos) {
         PutRun(dos);
         // Five would leave the shell none for its batch file and redirections.
         dos.SetConfig({"SWITCHES=/N", "FILES=6", "BUFFERS=20", "SHELL=A:\\COMMAND.COM /E:512 /P"});
     },
     {"SET RL=DATA", "RUN T ROTLINE.EXE"},
     [](FreeDos& dos) {
         // The run holds one file at a time: the list, the target, then itself.
         EXPECT_EQ(dos.End("T").exitCode, 0);
         EXPECT_EQ(SlotText(dos.Get("DATA\\STORE.DAT")), "two");
         EXPECT_EQ(IndexOf(dos.file("ROTLINE.EXE")), 3);
     }},
    {"TooLittleMemoryToLoad",
     PutRun,
     {"SET RL=DATA", "RUN /LEAVE 1000 T ROTLINE.EXE", "RUN /LEAVE 2600 U ROTLINE.EXE"},
     [](FreeDos& dos) {
         // 16 KiB free: DOS refuses to load the program (not enough memory),
         // which so changes nothing. 41 KiB: it runs in what its header asks.
         EXPECT_EQ(dos.Get("T.EXT"), "exec 8");
         EXPECT_EQ(dos.End("U").exitCode, 0);
         EXPECT_EQ(SlotText(dos.Get("DATA\\STORE.DAT")), "two");
         EXPECT_EQ(IndexOf(dos.file("ROTLINE.EXE")), 3);
     }},
};

class FreeDosKernel : public testing::TestWithParam<KernelCase> {};

INSTANTIATE_TEST_SUITE_P(Cases, FreeDosKernel, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<KernelCase>& info) {
                             return info.param.name;
                         });

} // namespace

TEST_P(FreeDosKernel, EndsAsTheKernelAnswers) {
    const KernelCase& c = GetParam();
    FreeDos dos;
    c.setUp(dos);
    dos.Run(c.batch, 30);
    if (HasFatalFailure())
        return;
    c.check(dos);
}
