/*
 * Checks the console that draws standard output into text video memory, and the block scroll
 * beneath it. Most tests set a start position, send bytes through the StdOutput stream, and then
 * compare cells and ConsolePos; the stream buffers its bytes, so they are drawn when it is
 * flushed, closed or full. Scroll cases come from a table, and their expected screen is computed
 * cell by cell from a copy taken beforehand.
 */
#include <gtest/gtest.h>

#include <ostream>
#include <random>
#include <string>

#include "runtime/textstream.h"
#include "screen/console.h"
#include "screen/direct.h"
#include "screen_fixture.h"

namespace {

class ConsoleTest : public ScreenTest {
  protected:
    void Start(int column, int row) {
        ConsoleStart(static_cast<uint8_t>(column), static_cast<uint8_t>(row));
    }
    // Through the stream, as any output to standard output arrives.
    void Write(const std::string& bytes) {
        for (char c : bytes)
            StreamWriteChar(&StdOutput, static_cast<uint8_t>(c));
        // Without the flush, a short text would stay pending and the checks would read the old
        // screen.
        FlushStream(&StdOutput);
    }
    void ExpectPos(int column, int row) {
        EXPECT_EQ(ConsolePos.column, column);
        EXPECT_EQ(ConsolePos.row, row);
        // The console keeps a cell address beside the column and row, so a move that updates one
        // and not the other fails here.
        FarAddr a = CellAddress(ConsolePos.column, ConsolePos.row);
        EXPECT_EQ(ConsolePos.address.segment, a.segment);
        EXPECT_EQ(ConsolePos.address.offset, a.offset);
    }
    // Rows 0..Rows-1 each filled with their own letter, attribute 07h.
    void FillRowsWithLetters() {
        // On 25 rows the letters run from A in row 0 to Y in row 24, so a row's letter tells where
        // it came from after a scroll.
        for (int row = 0; row < ScreenGeometry.Rows; row++)
            PutText(0, row, std::string(ScreenGeometry.Columns, static_cast<char>('A' + row % 26)),
                    0x07);
    }
    std::string Row(int row) {
        return Text(0, row, ScreenGeometry.Columns);
    }
};

struct MoveCase {
    const char* name;
    int startColumn, startRow;
    std::string bytes;
    int column, row; // the position afterwards
};

void PrintTo(const MoveCase& c, std::ostream* os) {
    *os << c.name;
}

class ConsoleMoveTest : public ConsoleTest, public testing::WithParamInterface<MoveCase> {};

TEST_P(ConsoleMoveTest, EndsAtThePosition) {
    const MoveCase& c = GetParam();
    Start(c.startColumn, c.startRow);
    Write(c.bytes);
    ExpectPos(c.column, c.row);
}

// The screen has 80 columns and 25 rows, so 79 and 24 are the last. A start beyond an edge is
// pulled back to it: from 255,255 the character goes into cell 79,24, which scrolls at once and
// leaves the position at 0,24.
INSTANTIATE_TEST_SUITE_P(
    Bytes, ConsoleMoveTest,
    testing::Values(MoveCase{"Character", 10, 3, "A", 11, 3},
                    MoveCase{"LineFeedKeepsTheColumn", 10, 3, "\n", 10, 4},
                    MoveCase{"CarriageReturn", 10, 3, "\r", 0, 3},
                    MoveCase{"LastColumnWraps", 79, 3, "A", 0, 4},
                    MoveCase{"Backspace", 10, 3, "\b", 9, 3},
                    MoveCase{"BackspaceAtColumn0", 0, 5, "\b", 79, 4},
                    MoveCase{"BackspaceAtTheFirstCellStays", 0, 0, "\b\b", 0, 0},
                    MoveCase{"BackspacesUpToTheFirstCell", 2, 0, "\b\b\b\b", 0, 0},
                    MoveCase{"LineFeedOnTheBottomRow", 10, 24, "\n", 10, 24},
                    MoveCase{"BottomRightScrollsAtOnce", 79, 24, "A", 0, 24},
                    MoveCase{"StartBelowTheLastRow", 3, 26, "", 3, 24},
                    MoveCase{"StartAtRow255", 3, 255, "", 3, 24},
                    MoveCase{"StartRightOfTheLastColumn", 80, 2, "", 79, 2},
                    MoveCase{"StartOffBothEdges", 255, 255, "A", 0, 24}),
    [](const testing::TestParamInfo<MoveCase>& info) { return std::string(info.param.name); });

TEST_F(ConsoleTest, CarriageReturnOverwritesTheRowFromItsStart) {
    Start(0, 5);
    Write("AB\rC");
    EXPECT_EQ(Text(0, 5, 2), "CB");
    EXPECT_EQ(Attr(0, 5), 0x07);
    ExpectPos(1, 5);
}

TEST_F(ConsoleTest, CharactersTakeTextAttr) {
    SetTextColor(0x1E);
    Start(0, 0);
    Write("x");
    EXPECT_EQ(Attr(0, 0), 0x1E);
}

TEST_F(ConsoleTest, ControlBytesOtherThanTheFourAreShownAsGlyphs) {
    // The length is given because the string holds a NUL. The four bytes that act instead of being
    // drawn are bell, backspace, line feed and carriage return.
    const std::string glyphs("\x09\x0c\x00\x1a\x1b\x7f\xff", 7);
    Start(0, 2);
    Write(glyphs);
    EXPECT_EQ(Text(0, 2, 7), glyphs);
    ExpectPos(7, 2);
}

TEST_F(ConsoleTest, BackspaceErasesNothing) {
    FillRowsWithLetters();
    std::vector<uint8_t> before = Segment();
    Start(0, 5);
    // From 0,5 the first step wraps to 79,4 and the other two reach 77,4.
    Write("\b\b\b");
    EXPECT_EQ(Segment(), before);
    ExpectPos(77, 4);
}

TEST_F(ConsoleTest, BellChangesNoCellAndNoPosition) {
    FillRowsWithLetters();
    std::vector<uint8_t> before = Segment();
    Start(12, 7);
    Write("\a");
    EXPECT_EQ(Segment(), before);
    ExpectPos(12, 7);
}

TEST_F(ConsoleTest, NothingPendingChangesNothing) {
    FillRowsWithLetters();
    Start(12, 7);
    std::vector<uint8_t> before = Segment();
    ASSERT_EQ(StdOutput.pending, 0);
    EXPECT_EQ(ConsoleWrite(&StdOutput), 0);
    EXPECT_EQ(Segment(), before);
    ExpectPos(12, 7);
}

TEST_F(ConsoleTest, AFullBufferIsDrawnCompletely) {
    Start(0, 0);
    std::string bytes;
    // The characters run from '0' to 'o' and include no control byte, so each of the 128 takes a
    // cell: 80 fill row 0 and 48 go on row 1.
    for (int i = 0; i < 128; i++)
        bytes += static_cast<char>('0' + i % 64);
    for (char c : bytes)
        StreamWriteChar(&StdOutput, static_cast<uint8_t>(c));
    // the 128th character hands the buffer on by itself
    EXPECT_EQ(StdOutput.pending, 0);
    EXPECT_EQ(Text(0, 0, 128), bytes);
    ExpectPos(48, 1);
}

TEST_F(ConsoleTest, CloseDrawsWhatIsPending) {
    Start(0, 0);
    StreamWriteChar(&StdOutput, 'z');
    CloseStream(&StdOutput);
    EXPECT_EQ(Char(0, 0), 'z');
    EXPECT_EQ(StdOutput.state, kStreamClosed);
}

TEST_F(ConsoleTest, LineFeedOnTheBottomRowScrollsTheWindowUp) {
    FillRowsWithLetters();
    SetTextColor(0x1F); // 07h AND F0h OR 1Fh
    Start(10, 24);
    Write("\n");
    // Row 0 now shows B from row 1, and row 23 shows Y from row 24. Attributes move with their
    // characters, so row 23 has 07h and only the vacated row takes 1Fh.
    for (int row = 0; row < 24; row++)
        EXPECT_EQ(Row(row), std::string(80, static_cast<char>('B' + row))) << row;
    EXPECT_EQ(Row(24), std::string(80, ' '));
    for (int column = 0; column < 80; column++)
        EXPECT_EQ(Attr(column, 24), 0x1F) << column;
    EXPECT_EQ(Attr(0, 23), 0x07);
    EXPECT_EQ(FirstStoreFrom(Offset(0, 25)), -1);
    ExpectPos(10, 24);
}

TEST_F(ConsoleTest, TheBottomRightCellScrollsWithItsCharacter) {
    FillRowsWithLetters();
    Start(78, 24);
    // Z fills cell 79,24 and the scroll follows without waiting for another character, so both
    // letters are already in row 23.
    Write("QZ");
    EXPECT_EQ(Text(77, 23, 3), "YQZ");
    EXPECT_EQ(Row(22), std::string(80, 'X'));
    EXPECT_EQ(Row(24), std::string(80, ' '));
    EXPECT_EQ(Attr(0, 24), 0x07);
    ExpectPos(0, 24);
    Write("!");
    EXPECT_EQ(Char(0, 24), '!');
}

TEST_F(ConsoleTest, WithAttributeFFTheBottomRowKeepsItsContents) {
    FillRowsWithLetters();
    // FFh tells the scroll not to blank the vacated row: row 24 is copied to row 23 and also stays
    // where it was.
    SetTextColor(0xFF);
    Start(0, 24);
    Write("\n");
    EXPECT_EQ(Row(23), std::string(80, 'Y'));
    EXPECT_EQ(Row(24), std::string(80, 'Y'));
    EXPECT_EQ(Attr(5, 24), 0x07);
}

TEST_F(ConsoleTest, OneRowWindowBlanksItsRowOnLineFeed) {
    UseGeometry(40, 1);
    Start(5, 0);
    // With one row there is nothing to move up, so the line feed only blanks it; the column stays
    // at 8, just after the text.
    Write("abc\n");
    EXPECT_EQ(Text(0, 0, 40), std::string(40, ' '));
    EXPECT_EQ(FirstStoreFrom(Offset(0, 1)), -1);
    ExpectPos(8, 0);
}

// Whatever arrives and wherever the cursor was, no store lands outside the
// screen and the position stays in the window.
TEST_F(ConsoleTest, NoByteSequenceStoresOutsideTheScreen) {
    // Half the bytes are backspaces, so a carriage return is often followed by a step back over
    // the left edge.
    const std::string alphabet("\b\b\b\b\n\rab", 8);
    std::mt19937 random(20240611);
    for (auto [columns, rows] : {std::pair{80, 25}, std::pair{40, 25}, std::pair{80, 1},
                                 std::pair{1, 3}, std::pair{255, 100}}) {
        for (int start = 0; start < 4; start++) {
            UseGeometry(static_cast<uint8_t>(columns), static_cast<uint8_t>(rows));
            uint8_t starts[4][2] = {{0, 0}, {255, 255}, {0, 255}, {255, 0}};
            Start(starts[start][0], starts[start][1]);
            std::string bytes;
            for (int i = 0; i < 3000; i++)
                bytes += alphabet[random() % alphabet.size()];
            Write(bytes);
            ASSERT_LT(ConsolePos.column, columns);
            ASSERT_LT(ConsolePos.row, rows);
            ASSERT_EQ(FirstStoreFrom(Offset(0, rows)), -1) << columns << "x" << rows;
        }
    }
}

// The edges are inclusive. The row named by top is the first that moves, not the first that
// changes: it lands `lines` rows higher, so top must be at least `lines`.
struct ScrollCase {
    const char* name;
    uint8_t left, top, right, bottom, lines, attribute;
};

void PrintTo(const ScrollCase& c, std::ostream* os) {
    *os << c.name;
}

class ScrollBlockUpTest : public ConsoleTest, public testing::WithParamInterface<ScrollCase> {};

// Each row of the rectangle moves up by `lines`; the rows at its foot are
// blanked unless the attribute is FFh; nothing outside its columns moves.
TEST_P(ScrollBlockUpTest, MovesTheRectangleUp) {
    const ScrollCase& c = GetParam();
    FillRowsWithLetters();
    std::vector<uint8_t> before = Segment();
    ScrollBlockUp(c.left, c.top, c.right, c.bottom, c.lines, c.attribute);
    for (int row = 0; row < 25; row++)
        for (int column = 0; column < 80; column++) {
            uint16_t at = Offset(column, row);
            uint8_t ch = before[at], attr = before[at + 1u];
            bool inColumns = column >= c.left && column <= c.right;
            // For InnerBlockByTwo, rows 5 to 8 land on 3 to 6. The uint8_t fields are promoted to
            // int, so the differences cannot wrap.
            if (inColumns && row >= c.top - c.lines && row <= c.bottom - c.lines) {
                ch = before[Offset(column, row + c.lines)];
                attr = before[Offset(column, row + c.lines) + 1u];
            }
            // This range depends on bottom and not on top. OneColumn moves row 3 to row 0 and
            // blanks rows 1 to 3; with top 9 and bottom 8 nothing moves, but row 8 is still
            // blanked.
            if (inColumns && c.attribute != 0xFF && row > c.bottom - c.lines && row <= c.bottom) {
                ch = ' ';
                attr = c.attribute;
            }
            ASSERT_EQ(Char(column, row), ch) << column << "," << row;
            ASSERT_EQ(Attr(column, row), attr) << column << "," << row;
        }
    EXPECT_EQ(FirstStoreFrom(Offset(0, 25)), -1);
}

INSTANTIATE_TEST_SUITE_P(
    Rectangles, ScrollBlockUpTest,
    testing::Values(ScrollCase{"Window", 0, 1, 79, 24, 1, 0x07},
                    ScrollCase{"InnerBlockByTwo", 10, 5, 20, 8, 2, 0x1F},
                    ScrollCase{"KeepVacatedRows", 10, 5, 20, 8, 2, 0xFF},
                    ScrollCase{"OneColumn", 79, 3, 79, 3, 3, 0x70},
                    ScrollCase{"TopBelowBottomBlanksTheFoot", 0, 9, 79, 8, 1, 0x07}),
    [](const testing::TestParamInfo<ScrollCase>& info) { return std::string(info.param.name); });

using ScrollBlockUpDeathTest = ConsoleTest;

TEST_F(ScrollBlockUpDeathTest, ATargetAboveRow0StopsWith201) {
    // Row 0 moved up by one would land on row -1.
    EXPECT_RUN_ERROR(ScrollBlockUp(0, 0, 79, 24, 1, 0x07), 201);
}

TEST_F(ScrollBlockUpDeathTest, ANegativeWidthStopsWith201) {
    // The target, row 0, is valid, so the width alone, 8 - 10 + 1 = -1, causes the stop.
    EXPECT_RUN_ERROR(ScrollBlockUp(10, 1, 8, 24, 1, 0x07), 201);
}

} // namespace
