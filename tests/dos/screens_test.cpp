// What ROTLINE.EXE leaves on a DOS machine's screen: each of its screens cell
// by cell as the catalogue gives it, the geometry of every kind of adapter, a
// graphics mode given way to text mode 3, and the run-time error stop.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "harness/crossbuild.h"
#include "harness/dosbox.h"
#include "unit/messages/plain_texts.h"

namespace {

const std::map<std::string, std::string>& Texts() {
    static const auto texts = ReadPlainTexts(ROTLINE_TEXTS_FILE);
    return texts;
}

std::string T(const std::string& name) {
    return Texts().at(name);
}

// The screen a run should leave: blank in attribute 7, then each row's text
// stored from its cell on, running on into the next row as video memory does.
struct ExpectedScreen {
    int columns, rows;
    std::vector<uint8_t> cells;
    int cursorColumn = 0, cursorRow = 0;

    ExpectedScreen(int columns_, int rows_) : columns(columns_), rows(rows_) {
        for (int i = 0; i < columns * rows; i++) {
            cells.push_back(' ');
            cells.push_back(0x07);
        }
    }
    void Write(int column, int row, uint8_t attribute, const std::string& text) {
        size_t at = static_cast<size_t>(row * columns + column) * 2;
        for (char c : text) {
            cells.at(at) = static_cast<uint8_t>(c);
            cells.at(at + 1) = attribute;
            at += 2;
        }
    }
};

std::string TitleRow() {
    return T("MsgProgramTitle") + " " + T("MsgTitleTail");
}

ExpectedScreen CompletionScreen(int columns, int rows) {
    ExpectedScreen s(columns, rows);
    s.Write(0, 0, 14, TitleRow());
    s.Write(0, 2, 3, T("MsgDoneLead") + " " + T("MsgProgramTitle"));
    s.Write(0, 4, 12, T("MsgDoneNote"));
    s.cursorRow = 5;
    return s;
}

ExpectedScreen UsageScreen() {
    ExpectedScreen s(80, 25);
    s.Write(0, 0, 14, TitleRow());
    s.Write(0, 2, 3, T("MsgUsage01"));
    s.Write(0, 4, 7, T("MsgUsage02"));
    s.Write(0, 5, 7, T("MsgUsage03"));
    s.Write(5, 7, 15, T("MsgUsage04"));
    s.Write(5, 8, 15, ";");
    s.Write(5, 9, 15, T("MsgUsage05"));
    s.Write(5, 10, 15, T("MsgUsage06"));
    s.Write(0, 12, 7, T("MsgUsage07"));
    s.Write(0, 13, 7, T("MsgUsage08"));
    s.Write(0, 15, 7, T("MsgUsage09"));
    s.Write(0, 17, 7, T("MsgUsage10"));
    s.Write(0, 18, 7, T("MsgUsage11"));
    s.Write(0, 19, 7, T("MsgUsage12"));
    s.cursorRow = 20;
    return s;
}

ExpectedScreen FatalErrorScreen(const std::string& message) {
    ExpectedScreen s(80, 25);
    s.Write(0, 0, 14, TitleRow());
    s.Write(0, 2, 7, T("MsgErrorLead") + " " + message);
    s.cursorRow = 4;
    return s;
}

void ExpectScreen(const ScreenDump& dump, const ExpectedScreen& expected) {
    ASSERT_EQ(dump.columns, expected.columns);
    ASSERT_EQ(dump.rows, expected.rows);
    EXPECT_EQ(dump.cursorColumn, expected.cursorColumn);
    EXPECT_EQ(dump.cursorRow, expected.cursorRow);
    for (int row = 0; row < dump.rows; row++)
        for (int col = 0; col < dump.columns; col++) {
            size_t at = static_cast<size_t>(row * dump.columns + col) * 2;
            if (dump.Char(col, row) != expected.cells[at] ||
                dump.Attr(col, row) != expected.cells[at + 1]) {
                ADD_FAILURE() << "cell (" << col << ", " << row << ") holds "
                              << int(dump.Char(col, row)) << "/" << int(dump.Attr(col, row))
                              << ", expected " << int(expected.cells[at]) << "/"
                              << int(expected.cells[at + 1]) << "; row: \"" << dump.Row(row)
                              << "\"";
                return;
            }
        }
}

Scenario Completion() {
    Scenario s;
    s.name = "completion";
    s.list = DosLines({"alpha", "beta"});
    s.files["DATA\\STORE.DAT"] = TargetRecord(512, "old");
    return s;
}

} // namespace

TEST(DosScreens, EachScreenIsDrawnCellByCellOverWhatWasThere) {
    DosBox dos;
    dos.PutRotline();
    dos.Put(kListName, DosLines({"alpha", "beta"}));
    dos.Put("DATA\\STORE.DAT", TargetRecord(512, "old"));
    dos.PutRotline("EMPTY\\ROTLINE.EXE");
    // Every cell filled and the cursor somewhere else before each run.
    dos.Run({"SET RL=DATA", "PREP FILL CURSOR 10 11", "RUN DONE ROTLINE.EXE",
             "PREP FILL CURSOR 79 24", "RUN USAGE ROTLINE.EXE 0", "CD EMPTY", "\\PREP.EXE FILL",
             "\\RUN.EXE \\FATAL ROTLINE.EXE", "CD \\"});
    DosEnd done = dos.End("DONE"), usage = dos.End("USAGE"), fatal = dos.End("FATAL");
    EXPECT_EQ(done.exitCode, 0);
    EXPECT_EQ(usage.exitCode, 2);
    EXPECT_EQ(fatal.exitCode, 1);
    {
        SCOPED_TRACE("completion screen");
        ExpectScreen(done.screen, CompletionScreen(80, 25));
    }
    {
        SCOPED_TRACE("usage screen");
        ExpectScreen(usage.screen, UsageScreen());
    }
    {
        SCOPED_TRACE("fatal error screen");
        ExpectScreen(fatal.screen, FatalErrorScreen(T("MsgOpenFail") + " " + T("MsgLineListName")));
    }
}

struct Adapter {
    std::string machine;
    std::vector<std::string> prep, after;
    int rows;
    uint16_t segment;
    std::string hostedVideo;
};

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
    Scenario s = Completion();
    s.name = a.machine;
    s.dosPrep = a.prep;
    s.dosAfter = a.after;
    s.hostedVideo = a.hostedVideo;
    std::vector<BothEnds> ends = RunBothBuilds({s}, a.machine);
    ExpectSameEnds(s, ends[0]);
    const ScreenDump& dump = ends[0].dos.screen;
    EXPECT_EQ(dump.segment, a.segment);
    EXPECT_EQ(dump.rows, a.rows);
    ExpectScreen(dump, CompletionScreen(80, a.rows));
    if (!a.after.empty()) {
        ScreenDump rows43 = ParseScreenDump(ends[0].dos.dosDumps.at("ROWS43.DMP"));
        for (int row = 25; row < 43; row++)
            for (int col = 0; col < 80; col++)
                if (rows43.Char(col, row) != '#' || rows43.Attr(col, row) != 0x4F) {
                    ADD_FAILURE() << "the program wrote below its 25 rows, at (" << col << ", "
                                  << row << ")";
                    return;
                }
    }
}

TEST(DosScreens, AGraphicsModeGivesWayToTextMode3) {
    Scenario s = Completion();
    s.name = "mode 13h";
    s.dosPrep = {"\\PREP.EXE MODE 13H"};
    s.hostedVideo = "adapter=vga,mode=19,cols=40,rows=25";
    std::vector<BothEnds> ends = RunBothBuilds({s});
    ExpectSameEnds(s, ends[0]);
    ExpectScreen(ends[0].dos.screen, CompletionScreen(80, 25));
}

TEST(DosScreens, ABiosRowByteOfFFStopsWithRuntimeError201) {
    Scenario s = Completion();
    s.name = "row byte FFh";
    s.dosPrep = {"\\PREP.EXE ROWBYTE FFH"};
    s.hostedVideo = "adapter=vga,mode=3,cols=80,rowbyte=255";
    std::vector<BothEnds> ends = RunBothBuilds({s});
    const ScenarioEnd& d = ends[0].dos;
    EXPECT_EQ(d.exitCode, 201);
    EXPECT_EQ(ends[0].hosted.exitCode, 201);
    // "Runtime error 201 at SSSS:OOOO." and CR LF, the location in hexadecimal.
    const std::string pattern = "Runtime error 201 at HHHH:HHHH.\r\n";
    bool matches = d.output.size() == pattern.size();
    for (size_t i = 0; matches && i < pattern.size(); i++) {
        char c = d.output[i];
        matches =
            pattern[i] == 'H' ? (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') : pattern[i] == c;
    }
    EXPECT_TRUE(matches) << d.output;
    EXPECT_TRUE(d.files == ends[0].hosted.files) << "nothing is touched";
    EXPECT_EQ(d.storedIndex, 2);
}
