// What ROTLINE.EXE leaves on a DOS machine's screen: each of its screens cell
// by cell against the golden screens, the geometry of every kind of adapter, a
// graphics mode given way to text mode 3, and the run-time error stop.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "harness/dos_runner.h"
#include "harness/dosbox.h"
#include "support/golden.h"

namespace {

// A run that ends on the completion screen: a list of two lines and a target file to write into.
// The tests below add the adapter or video mode that they are about.
CrossScenario Completion() {
    CrossScenario s;
    s.name = "completion";
    s.list = DosLines({"alpha", "beta"});
    s.files["DATA\\STORE.DAT"] = MakeTargetRecord(512, "old");
    return s;
}

} // namespace

TEST(DosScreens, EachScreenIsDrawnCellByCellOverWhatWasThere) {
    DosBox dos;
    dos.PutRotline();
    dos.Put(kListName, DosLines({"alpha", "beta"}));
    dos.Put("DATA\\STORE.DAT", MakeTargetRecord(512, "old"));
    // This folder gets the executable but no list, so the run in it stops on the fatal error
    // screen with exit code 1.
    dos.PutRotline("EMPTY\\ROTLINE.EXE");
    // Every cell filled and the cursor somewhere else before each run.
    dos.Run({"SET RL=DATA", "PREP FILL CURSOR 10 11", "RUN DONE ROTLINE.EXE",
             "PREP FILL CURSOR 79 24", "RUN USAGE ROTLINE.EXE 0", "CD EMPTY", "\\PREP.EXE FILL",
             "\\RUN.EXE \\FATAL ROTLINE.EXE", "CD \\"});
    // The third run was started inside EMPTY, but its name was given as \FATAL, so its result lies
    // in the root beside the other two.
    DosEnd done = dos.End("DONE"), usage = dos.End("USAGE"), fatal = dos.End("FATAL");
    EXPECT_EQ(done.exitCode, 0);
    EXPECT_EQ(usage.exitCode, 2);
    EXPECT_EQ(fatal.exitCode, 1);
    {
        SCOPED_TRACE("completion screen");
        EXPECT_TRUE(SameScreen(done.screen, GoldenScreen("completion")));
    }
    {
        SCOPED_TRACE("usage screen");
        EXPECT_TRUE(SameScreen(usage.screen, GoldenScreen("usage")));
    }
    {
        SCOPED_TRACE("fatal error screen");
        EXPECT_TRUE(SameScreen(fatal.screen, GoldenScreen("error")));
    }
}

// One kind of display, described twice: for DOSBox by its machine name and the commands that
// prepare it, and for the Linux build by a settings string. The two must describe the same state,
// or the builds cannot end alike.
struct Adapter {
    std::string machine;
    // Commands run before and after the program; after is empty where no second dump is needed.
    std::vector<std::string> prep, after;
    // The rows expected on the screen. With an 8-line font, EGA's 350 lines give 43 rows and VGA's
    // 400 lines give 50.
    int rows;
    uint16_t segment;
    std::string hostedVideo;
};

// GoogleTest finds this by the argument's type and names the machine in its messages; otherwise it
// would print the bytes of the structure.
void PrintTo(const Adapter& adapter, std::ostream* out) {
    *out << adapter.machine;
}

class DosAdapters : public testing::TestWithParam<Adapter> {};

// Neither CGA nor Hercules answers a display query: 25 rows whatever the BIOS
// row byte says (42 here), and rows 25 to 42 of video memory stay untouched.
INSTANTIATE_TEST_SUITE_P(
    Machines, DosAdapters,
    testing::Values(
        Adapter{"cga",
                {"\\PREP.EXE ROWBYTE 42 FILL 43"},
                {"\\PREP.EXE DUMP ROWS43.DMP 43"},
                25,
                0xB800,
                "adapter=cga,mode=3,cols=80,rowbyte=42"},
        Adapter{"hercules",
                {"\\PREP.EXE ROWBYTE 42 FILL 43"},
                {"\\PREP.EXE DUMP ROWS43.DMP 43"},
                25,
                0xB000,
                "adapter=hercules,cols=80,rowbyte=42"},
        Adapter{
            "ega", {"\\PREP.EXE FONT8 FILL"}, {}, 43, 0xB800, "adapter=ega,mode=3,cols=80,rows=43"},
        Adapter{"svga_s3",
                {"\\PREP.EXE FONT8 FILL"},
                {},
                50,
                0xB800,
                "adapter=vga,mode=3,cols=80,rows=50"}),
    [](const testing::TestParamInfo<Adapter>& info) { return info.param.machine; });

TEST_P(DosAdapters, TheScreenHasTheAdaptersGeometryOnBothBuilds) {
    const Adapter& a = GetParam();
    CrossScenario s = Completion();
    s.name = a.machine;
    s.dosPrep = a.prep;
    s.dosAfter = a.after;
    s.hostedVideo = a.hostedVideo;
    std::vector<CrossEnds> ends = RunUnderDosBox({s}, a.machine);
    // One scenario with one run was given, so index 0 is the only one used in each list. This
    // compares the builds with each other; the checks below compare the DOS screen with fixed
    // values.
    ExpectSameEnds(ends[0].onLinux[0], ends[0].other[0], kShownByDos);
    ASSERT_TRUE(ends[0].other[0].screen);
    const ScreenDump& dump = *ends[0].other[0].screen;
    EXPECT_EQ(dump.segment, a.segment);
    EXPECT_EQ(dump.rows, a.rows);
    // The golden screen is laid out again for this adapter's row count, so one stored screen
    // serves for 25, 43 and 50 rows.
    EXPECT_TRUE(SameScreen(dump, Relaid(GoldenScreen("completion"), 80, a.rows)));
    if (!a.after.empty()) {
        // The screen dump above ends at the program's 25 rows, so the memory below it comes from
        // the separate 43-row dump made after the run.
        ScreenDump rows43 = ParseScreenDump(ends[0].other[0].dosDumps.at("ROWS43.DMP"));
        for (int row = 25; row < 43; row++)
            for (int col = 0; col < 80; col++)
                if (rows43.Char(col, row) != '#' || rows43.Attr(col, row) != 0x4F) {
                    ADD_FAILURE() << "the program wrote below its 25 rows, at (" << col << ", "
                                  << row << ")";
                    // Stops at the first changed cell; a program that cleared all 18 rows would
                    // otherwise report 1,440 failures.
                    return;
                }
    }
}

TEST(DosScreens, AGraphicsModeGivesWayToTextMode3) {
    CrossScenario s = Completion();
    s.name = "mode 13h";
    // 13H is the same mode as the 19 in the Linux build's settings below.
    s.dosPrep = {"\\PREP.EXE MODE 13H"};
    s.hostedVideo = "adapter=vga,mode=19,cols=40,rows=25";
    std::vector<CrossEnds> ends = RunUnderDosBox({s});
    ExpectSameEnds(ends[0].onLinux[0], ends[0].other[0], kShownByDos);
    EXPECT_TRUE(SameScreen(*ends[0].other[0].screen, GoldenScreen("completion")));
}

TEST(DosScreens, ABiosRowByteOfFFStopsWithRuntimeError201) {
    CrossScenario s = Completion();
    s.name = "row byte FFh";
    // FFH here and 255 below are the same row byte.
    s.dosPrep = {"\\PREP.EXE ROWBYTE FFH"};
    s.hostedVideo = "adapter=vga,mode=3,cols=80,rowbyte=255";
    std::vector<CrossEnds> ends = RunUnderDosBox({s});
    const BuildEnd& d = ends[0].other[0];
    EXPECT_EQ(d.exitCode, 201);
    EXPECT_EQ(ends[0].onLinux[0].exitCode, 201);
    // "Runtime error 201 at SSSS:OOOO." and CR LF, the location in hexadecimal.
    const std::string pattern = "Runtime error 201 at HHHH:HHHH.\r\n";
    // The lengths are compared first, so the loop cannot index past the end of the output.
    bool matches = d.output.size() == pattern.size();
    for (size_t i = 0; matches && i < pattern.size(); i++) {
        char c = d.output[i];
        // A capital H stands for one upper-case hexadecimal digit and occurs nowhere else in the
        // pattern; all other characters must match exactly, CR LF included.
        matches =
            pattern[i] == 'H' ? (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') : pattern[i] == c;
    }
    EXPECT_TRUE(matches) << d.output;
    // Reduces a folder to names and contents, so that nothing else kept in an entry takes part in
    // the comparison.
    auto bytes = [](const FolderContents& files) {
        std::map<std::string, std::string> all;
        for (const auto& [name, entry] : files)
            all[name] = entry.bytes;
        return all;
    };
    EXPECT_TRUE(bytes(d.files) == bytes(ends[0].onLinux[0].files)) << "nothing is touched";
    // 2 is the index before any run: a first run that succeeds writes the list's second line and
    // stores 3.
    EXPECT_EQ(d.storedIndex, 2);
}
