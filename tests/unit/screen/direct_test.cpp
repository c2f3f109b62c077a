/*
 * These tests run the direct video writes, FastWrite, FillBlock, ClearScreen and the cursor calls,
 * against simulated video memory in which each byte has first been set to kMark. A test chooses
 * the screen shape with UseGeometry, makes one call and reads the cells back, so a store outside
 * the wanted range shows as a lost mark. Calls that must stop with a run-time error go through
 * EXPECT_RUN_ERROR, which runs them in a child process and compares the exit code.
 */
#include <gtest/gtest.h>

#include "screen/direct.h"
#include "screen/geometry.h"
#include "screen_fixture.h"

namespace {

using DirectTest = ScreenTest;

// Five cells remain in row 3 from column 75, so A to E fill columns 75 to 79 and F to J land in
// columns 0 to 4 of row 4.
TEST_F(DirectTest, FastWriteRunsOnIntoTheNextRow) {
    FastWrite(75, 3, 0x1F, Str("ABCDEFGHIJ"));
    EXPECT_EQ(Text(75, 3, 5), "ABCDE");
    EXPECT_EQ(Text(0, 4, 5), "FGHIJ");
    for (int i = 0; i < 10; i++)
        EXPECT_EQ(Attr((75 + i) % 80, 3 + (75 + i) / 80), 0x1F) << i;
    // These are the cells directly before the first and directly after the last one written.
    EXPECT_EQ(Char(74, 3), kMark);
    EXPECT_EQ(Char(5, 4), kMark);
    EXPECT_EQ(TextAttr, 0x07);
}

TEST_F(DirectTest, FastWriteOfAnEmptyTextChangesNothing) {
    std::vector<uint8_t> before = Segment();
    FastWrite(10, 10, 0x4F, Str(""));
    EXPECT_EQ(Segment(), before);
}

TEST_F(DirectTest, FastWriteStoresBytesUntranslatedAndLeavesTheCursor) {
    SetCursor(7, 9);
    // The length 4 is given explicitly because the text starts with a zero byte, at which a plain
    // C string would end.
    FastWrite(0, 0, 0x8C, Str(std::string("\x00\x07\x0a\xff", 4)));
    EXPECT_EQ(Text(0, 0, 4), std::string("\x00\x07\x0a\xff", 4));
    EXPECT_EQ(Attr(3, 0), 0x8C);
    int column, row;
    ReadCursor(&column, &row);
    EXPECT_EQ(column, 7);
    EXPECT_EQ(row, 9);
}

struct AddressCase {
    uint8_t columns, column, row;
    uint16_t segment, offset;
};

class CellAddressTest : public ScreenTest, public testing::WithParamInterface<AddressCase> {};

TEST_P(CellAddressTest, IsTheCellsOffsetInTheVideoSegment) {
    const AddressCase& c = GetParam();
    UseGeometry(c.columns, 25, c.segment);
    FarAddr a = CellAddress(c.column, c.row);
    EXPECT_EQ(a.segment, c.segment);
    EXPECT_EQ(a.offset, c.offset);
}

// An offset is (row * columns + column) * 2, for example (24 * 80 + 79) * 2 = 3998 = 0xF9E. The
// last case gives (128 * 255 + 127) * 2 = 65534.
INSTANTIATE_TEST_SUITE_P(Cells, CellAddressTest,
                         testing::Values(AddressCase{80, 0, 0, 0xB800, 0},
                                         AddressCase{80, 79, 24, 0xB800, 0xF9E},
                                         AddressCase{80, 79, 24, 0xB000, 0xF9E},
                                         AddressCase{40, 39, 24, 0xB800, 1998},
                                         AddressCase{80, 0, 49, 0xB800, 7840},
                                         // the last offset that 16 bits hold
                                         AddressCase{255, 127, 128, 0xB800, 0xFFFE}));

using CellAddressDeathTest = ScreenTest;

TEST_F(CellAddressDeathTest, AnOffsetBeyond16BitsStopsWith215) {
    UseGeometry(255, 255);
    // One column further than the last good case gives (128 * 255 + 128) * 2 = 65536, the first
    // offset that no longer fits. Row 255 gives 130050, which would wrap to a wrong but plausible
    // cell.
    EXPECT_RUN_ERROR(CellAddress(128, 128), 215);
    EXPECT_RUN_ERROR(CellAddress(0, 255), 215);
}

TEST(RepeatCharTest, GivesCountCopies) {
    EXPECT_EQ(RepeatChar('x', 0).len, 0);
    ShortStr s = RepeatChar(0xB0, 255);
    ASSERT_EQ(s.len, 255);
    for (int i = 0; i < 255; i++)
        ASSERT_EQ(s.ch[i], 0xB0) << i;
}

TEST_F(DirectTest, FillBlockWritesTheRectangleCornersIncluded) {
    FillBlock(2, 1, 4, 3, '*', 0x1F);
    for (int row = 0; row <= 4; row++)
        for (int column = 0; column <= 5; column++) {
            bool inside = column >= 2 && column <= 4 && row >= 1 && row <= 3;
            EXPECT_EQ(Char(column, row), inside ? '*' : kMark) << column << "," << row;
            EXPECT_EQ(Attr(column, row), inside ? 0x1F : kMark) << column << "," << row;
        }
    // Column 5 of row 3 is the cell right after the bottom right corner, so nothing may be stored
    // from there to the end of the segment.
    EXPECT_EQ(FirstStoreFrom(Offset(5, 3)), -1);
}

TEST_F(DirectTest, FillBlockOfNoWidthOrNoHeightChangesNothing) {
    std::vector<uint8_t> before = Segment();
    FillBlock(10, 2, 9, 20, '*', 0x1F);
    // Without this control, a FillBlock that never stored anything would pass the test as well.
    // The two pokes below restore the marks so that the final comparison with the snapshot still
    // holds.
    FillBlock(0, 0, 0, 0, '*', 0x1F); // control: one cell
    EXPECT_EQ(Char(0, 0), '*');
    PokeByte(0xB800, 0, kMark);
    PokeByte(0xB800, 1, kMark);
    FillBlock(0, 5, 79, 4, '*', 0x1F);
    EXPECT_EQ(Segment(), before);
}

// Rows 250 to 255 are six cells. Row 255 is the highest value of an 8-bit row, where a counter of
// that size would wrap to 0 and go on filling from the top, hence the look at cell (0, 0).
TEST_F(DirectTest, FillBlockReachesRow255WithoutRunningOn) {
    UseGeometry(1, 255);
    FillBlock(0, 250, 0, 255, '*', 0x1F);
    EXPECT_EQ(Text(0, 250, 6), "******");
    EXPECT_EQ(FirstStoreFrom(Offset(0, 256)), -1);
    EXPECT_EQ(Char(0, 0), kMark);
}

struct WidthCase {
    uint8_t left, right;
};

class FillBlockDeathTest : public ScreenTest, public testing::WithParamInterface<WidthCase> {};

// The width is right - left + 1: columns 0 to 255 give 256, 10 to 8 give -1 and 255 to 0 give
// -254. A width of exactly 0, such as 10 to 9, is allowed and draws nothing.
TEST_P(FillBlockDeathTest, AWidthOutside0To255StopsWith201) {
    EXPECT_RUN_ERROR(FillBlock(GetParam().left, 0, GetParam().right, 0, '*', 7), 201);
}

INSTANTIATE_TEST_SUITE_P(Widths, FillBlockDeathTest,
                         testing::Values(WidthCase{0, 255}, WidthCase{10, 8}, WidthCase{255, 0}));

struct ClearCase {
    uint8_t columns, rows, attribute;
};

class ClearScreenTest : public ScreenTest, public testing::WithParamInterface<ClearCase> {};

TEST_P(ClearScreenTest, BlanksEveryCellInTextAttrAndNothingBeyond) {
    const ClearCase& c = GetParam();
    UseGeometry(c.columns, c.rows);
    // This must follow UseGeometry, which sets TextAttr back to 0x07.
    TextAttr = c.attribute;
    SetCursor(3, 4);
    ClearScreen();
    for (int row = 0; row < c.rows; row++)
        for (int column = 0; column < c.columns; column++) {
            ASSERT_EQ(Char(column, row), 0x20) << column << "," << row;
            ASSERT_EQ(Attr(column, row), c.attribute) << column << "," << row;
        }
    EXPECT_EQ(FirstStoreFrom(Offset(0, c.rows)), -1);
    int column, row;
    ReadCursor(&column, &row);
    EXPECT_EQ(column, 3);
    EXPECT_EQ(row, 4);
}

INSTANTIATE_TEST_SUITE_P(Screens, ClearScreenTest,
                         testing::Values(ClearCase{80, 25, 0x07}, ClearCase{40, 25, 0x1E},
                                         ClearCase{80, 50, 0x70}, ClearCase{1, 1, 0x07}));

TEST_F(DirectTest, SetCursorHandsThePositionToTheBiosUnchecked) {
    int column, row;
    SetCursor(79, 24);
    ReadCursor(&column, &row);
    EXPECT_EQ(column, 79);
    EXPECT_EQ(row, 24);
    SetCursor(200, 255);
    ReadCursor(&column, &row);
    EXPECT_EQ(column, 200);
    EXPECT_EQ(row, 255);
}

TEST_F(DirectTest, HideCursorPutsItTwoRowsBelowTheLastRow) {
    int column, row;
    for (uint8_t rows : {25, 50, 254}) {
        UseGeometry(80, rows);
        // The cursor starts away from column 0, so the column read back below shows that
        // HideCursor moved it.
        SetCursor(5, 5);
        HideCursor();
        ReadCursor(&column, &row);
        EXPECT_EQ(column, 0);
        EXPECT_EQ(row, rows + 1);
    }
}

using HideCursorDeathTest = ScreenTest;

// With 255 rows the hiding row would be 256, one more than a byte holds; 254 rows, giving row 255,
// is the most that works.
TEST_F(HideCursorDeathTest, On255RowsStopsWith201) {
    UseGeometry(80, 255);
    EXPECT_RUN_ERROR(HideCursor(), 201);
}

} // namespace
