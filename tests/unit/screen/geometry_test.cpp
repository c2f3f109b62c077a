/*
 * These tests describe a display to the simulated machine, run InitScreen and check what it
 * derived: the shape and segment in ScreenGeometry and the start cursor. SetUpDisplay resets the
 * machine and installs the description; a test that needs more, such as a cursor position, changes
 * the returned TestVideo and installs it again before InitScreen runs. One table holds displays
 * that give a valid geometry, another those whose row or column count must end the program with
 * 201.
 */
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "platform/machine.h"
#include "screen/geometry.h"
#include "screen_fixture.h"
#include "support/testmachine.h"

namespace {

// The cases fill this by position, so the order of the fields matters.
struct Display {
    VideoAdapter adapter;
    uint8_t displayCode; // what the display combination call names, where it answers
    uint8_t mode;
    uint8_t columnByte;
    // The BIOS data holds the number of the last row, not a count: 49 stands for 50 rows.
    uint8_t lastRowByte;
};

// Returns the description it installed so that a caller can alter single fields. Such changes
// reach the machine only through another call of TestSetUpVideo.
TestVideo SetUpDisplay(const Display& d) {
    TestResetMachine();
    TestVideo video;
    video.adapter = d.adapter;
    video.displayCode = d.displayCode;
    video.mode = d.mode;
    video.columnByte = d.columnByte;
    video.rowByte = d.lastRowByte;
    TestSetUpVideo(video);
    return video;
}

struct GeometryCase {
    const char* name;
    Display display;
    uint8_t rows, columns;
    uint16_t segment, rowBytes;
};

// GoogleTest finds this overload through the namespace of its argument; without it a failing case
// would be printed as raw bytes.
void PrintTo(const GeometryCase& c, std::ostream* os) {
    *os << c.name;
}

class GeometryTest : public testing::TestWithParam<GeometryCase> {};

TEST_P(GeometryTest, FollowsTheAdapterModeAndBiosData) {
    const GeometryCase& c = GetParam();
    SetUpDisplay(c.display);
    InitScreen();
    EXPECT_EQ(ScreenGeometry.Rows, c.rows);
    EXPECT_EQ(ScreenGeometry.Columns, c.columns);
    EXPECT_EQ(ScreenGeometry.VideoSegment, c.segment);
    EXPECT_EQ(ScreenGeometry.RowBytes, c.rowBytes);
}

using A = VideoAdapter;

// Each display lists adapter, display code, mode, column byte and last-row byte, followed by the
// expected rows, columns, segment and bytes per row. A row takes two bytes per cell, so 80 columns
// give 160 and 255 columns give 510, which needs more than 8 bits. Mode 7 is expected at segment
// 0xB000, the other modes here at 0xB800.
INSTANTIATE_TEST_SUITE_P(
    Displays, GeometryTest,
    testing::Values(
        GeometryCase{"Vga80x50", {A::kVga, 0x08, 3, 80, 49}, 50, 80, 0xB800, 160},
        GeometryCase{"Vga80x25", {A::kVga, 0x08, 3, 80, 24}, 25, 80, 0xB800, 160},
        GeometryCase{"Vga43Rows", {A::kVga, 0x08, 3, 80, 42}, 43, 80, 0xB800, 160},
        GeometryCase{"VgaMode0", {A::kVga, 0x08, 0, 40, 24}, 25, 40, 0xB800, 80},
        GeometryCase{"VgaMode1", {A::kVga, 0x08, 1, 40, 24}, 25, 40, 0xB800, 80},
        GeometryCase{"VgaMode2", {A::kVga, 0x08, 2, 80, 24}, 25, 80, 0xB800, 160},
        GeometryCase{"VgaMonochromeMode7", {A::kVga, 0x07, 7, 80, 24}, 25, 80, 0xB000, 160},
        GeometryCase{"Mcga", {A::kVga, 0x0C, 3, 80, 29}, 30, 80, 0xB800, 160},
        GeometryCase{"Mda", {A::kVga, 0x01, 7, 80, 42}, 43, 80, 0xB000, 160},
        // No known display named: the EGA query decides, and a VGA answers it.
        GeometryCase{"NoDisplayCode", {A::kVga, 0x00, 3, 80, 49}, 50, 80, 0xB800, 160},
        GeometryCase{"UnknownDisplayCode", {A::kVga, 0xFF, 3, 80, 49}, 50, 80, 0xB800, 160},
        GeometryCase{"ReservedDisplayCode", {A::kVga, 0x0D, 3, 80, 42}, 43, 80, 0xB800, 160},
        GeometryCase{"Ega43Rows", {A::kEga, 0, 3, 80, 42}, 43, 80, 0xB800, 160},
        GeometryCase{"EgaMode7", {A::kEga, 0, 7, 80, 24}, 25, 80, 0xB000, 160},
        GeometryCase{"Ega40Columns", {A::kEga, 0, 1, 40, 24}, 25, 40, 0xB800, 80},
        // Neither query answered: 25 rows, whatever the row byte holds.
        GeometryCase{"CgaIgnoresTheRowByte", {A::kCga, 0, 3, 80, 49}, 25, 80, 0xB800, 160},
        GeometryCase{"CgaRowByteFF", {A::kCga, 0, 3, 80, 0xFF}, 25, 80, 0xB800, 160},
        GeometryCase{"CgaMode0", {A::kCga, 0, 0, 40, 24}, 25, 40, 0xB800, 80},
        GeometryCase{"HerculesMode7", {A::kHercules, 0, 7, 80, 42}, 25, 80, 0xB000, 160},
        // The limits of an 8-bit count.
        GeometryCase{"MostRows", {A::kVga, 0x08, 3, 80, 254}, 255, 80, 0xB800, 160},
        GeometryCase{"MostColumns", {A::kVga, 0x08, 3, 255, 24}, 25, 255, 0xB800, 510},
        GeometryCase{"OneByOne", {A::kEga, 0, 3, 1, 0}, 1, 1, 0xB800, 2},
        // Bit 7 of the mode reports a mode set without clearing: still mode 7.
        GeometryCase{"Mode7KeptContents", {A::kVga, 0x01, 0x87, 80, 24}, 25, 80, 0xB000, 160}),
    [](const testing::TestParamInfo<GeometryCase>& info) { return std::string(info.param.name); });

struct BadCountCase {
    const char* name;
    Display display;
};

void PrintTo(const BadCountCase& c, std::ostream* os) {
    *os << c.name;
}

class GeometryDeathTest : public testing::TestWithParam<BadCountCase> {};

// A row byte of 0xFF means 256 rows, which an 8-bit count can't hold, and a column byte of 0
// leaves no columns. The CGA appears only with a bad column byte because its row byte is not used.
TEST_P(GeometryDeathTest, ACountOutside1To255StopsWith201) {
    SetUpDisplay(GetParam().display);
    EXPECT_RUN_ERROR(InitScreen(), 201);
}

INSTANTIATE_TEST_SUITE_P(Counts, GeometryDeathTest,
                         testing::Values(BadCountCase{"VgaRowByteFF", {A::kVga, 0x08, 3, 80, 0xFF}},
                                         BadCountCase{"EgaRowByteFF", {A::kEga, 0, 3, 80, 0xFF}},
                                         BadCountCase{"VgaColumnByte0", {A::kVga, 0x08, 3, 0, 24}},
                                         BadCountCase{"CgaColumnByte0", {A::kCga, 0, 3, 0, 24}}),
                         [](const testing::TestParamInfo<BadCountCase>& info) {
                             // The returned name becomes part of the test's name, so it must be
                             // unique within the suite and hold only letters, digits and
                             // underscores.
                             return std::string(info.param.name);
                         });

TEST(InitScreenTest, ShowsPage0AndReadsItsCursor) {
    TestVideo video = SetUpDisplay({A::kVga, 0x08, 3, 80, 24});
    // Another page is active at the start, so InitScreen has to switch to page 0 itself.
    video.activePage = 2;
    video.cursorColumn = 12;
    video.cursorRow = 7;
    TestSetUpVideo(video);
    // Function 2 sets a cursor: BH holds the page, DH the row and DL the column. Page 2 gets
    // column 40, row 20, so that reading the cursor of the wrong page can't give the expected 12
    // and 7.
    VideoRegs other = {0x0200, 0x0200, 0, 20 << 8 | 40}; // page 2's own cursor
    CallVideoBios(&other);
    InitScreen();
    EXPECT_EQ(TestActivePage(), 0);
    EXPECT_EQ(StartCursorColumn, 12);
    EXPECT_EQ(StartCursorRow, 7);
}

TEST(InitScreenTest, TakesOverACursorBelowTheLastRowUnchanged) {
    TestVideo video = SetUpDisplay({A::kVga, 0x08, 3, 80, 24});
    // The last of 25 rows is 24, so row 26 is where HideCursor would have left the cursor. The
    // start values must keep it as found, not clamp it to the screen.
    video.cursorRow = 26;
    TestSetUpVideo(video);
    InitScreen();
    EXPECT_EQ(StartCursorColumn, 0);
    EXPECT_EQ(StartCursorRow, 26);
}

TEST(InitScreenTest, LeavesTheModeTheScreenAndTheCursorAlone) {
    TestVideo video = SetUpDisplay({A::kVga, 0x08, 3, 80, 24});
    video.cursorColumn = 33;
    video.cursorRow = 11;
    TestSetUpVideo(video);
    // One recognisable cell, character and attribute, stands for the screen contents that
    // InitScreen must not clear.
    PokeByte(0xB800, 0, 'Q');
    PokeByte(0xB800, 1, 0x4E);
    InitScreen();
    EXPECT_EQ(PeekByte(0xB800, 0), 'Q');
    EXPECT_EQ(PeekByte(0xB800, 1), 0x4E);
    // Function 0x0F reports the current mode in AL, so the low byte of AX must still be the 3 set
    // up above.
    VideoRegs regs = {0x0F00, 0, 0, 0};
    CallVideoBios(&regs);
    EXPECT_EQ(regs.ax & 0xFF, 3);
    uint8_t column, row;
    TestCursor(0, &column, &row);
    EXPECT_EQ(column, 33);
    EXPECT_EQ(row, 11);
}

} // namespace
