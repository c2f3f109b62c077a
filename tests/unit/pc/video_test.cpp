/*
 * Drives the emulated video BIOS through register calls and checks the answers in three places:
 * the returned registers, the BIOS data area at segment 0x40, and the text cells at 0xB800. Each
 * fixture test starts from a reset machine, may describe an adapter and screen state, then issues
 * calls whose effects build on one another. The last test needs no machine: it checks how a
 * terminal's size is cut down to a text mode's limits.
 */
#include <gtest/gtest.h>

#include "platform/machine.h"
#include "platform/pc/video.h"
#include "support/testmachine.h"

namespace {

// Returns the registers as the call left them, so a value passed in that comes back unchanged
// shows that the service did not answer.
VideoRegs Call(uint16_t ax, uint16_t bx = 0, uint16_t cx = 0, uint16_t dx = 0) {
    VideoRegs regs = {ax, bx, cx, dx};
    CallVideoBios(&regs);
    return regs;
}

class VideoBiosTest : public ::testing::Test {
  protected:
    void SetUp() override {
        TestResetMachine();
    }
    // Fields other than adapter and mode keep TestVideo's defaults, so a state set up earlier in a
    // test does not carry over through them.
    void Adapter(VideoAdapter adapter, uint8_t mode = 3) {
        TestVideo video;
        video.adapter = adapter;
        video.mode = mode;
        TestSetUpVideo(video);
    }
};

} // namespace

TEST_F(VideoBiosTest, EachAdapterAnswersTheDisplayQueriesItKnows) {
    struct Case {
        VideoAdapter adapter;
        bool combination, ega;
    } cases[] = {{VideoAdapter::kVga, true, true},
                 {VideoAdapter::kEga, false, true},
                 {VideoAdapter::kCga, false, false},
                 {VideoAdapter::kHercules, false, false}};
    for (const Case& c : cases) {
        Adapter(c.adapter);
        // 0x1234 is a marker: an adapter without this query must leave both BX and AX as they went
        // in.
        VideoRegs combination = Call(0x1A00, 0x1234);
        if (c.combination) {
            EXPECT_EQ(combination.ax & 0xFF, 0x1A);
            EXPECT_EQ(combination.bx & 0xFF, 0x08);
        } else {
            EXPECT_EQ(combination.ax, 0x1A00);
            EXPECT_EQ(combination.bx, 0x1234);
        }
        VideoRegs ega = Call(0x1200, 0x0010);
        // BL goes in as 0x10, so any other value coming back means the query was answered.
        EXPECT_EQ((ega.bx & 0xFF) != 0x10, c.ega) << static_cast<int>(c.adapter);
    }
}

TEST_F(VideoBiosTest, TheDisplayCodeAVgaNamesCanBeSetForTests) {
    TestVideo video;
    video.displayCode = 0xFF;
    TestSetUpVideo(video);
    EXPECT_EQ(Call(0x1A00).bx & 0xFF, 0xFF);
}

TEST_F(VideoBiosTest, GetModeReportsModeColumnsAndPage) {
    TestVideo video;
    video.mode = 7;
    video.columnByte = 132;
    video.activePage = 2;
    TestSetUpVideo(video);
    VideoRegs regs = Call(0x0F00);
    // AH holds the columns and AL the mode: 132 and 7 give 0x8407.
    EXPECT_EQ(regs.ax, 132 << 8 | 7);
    EXPECT_EQ(regs.bx >> 8, 2);
}

TEST_F(VideoBiosTest, SetModeThreeGivesABlankEightyByTwentyFiveScreen) {
    // Every field starts different from what mode 3 should leave, so no check below can pass on
    // old state.
    TestVideo video;
    video.mode = 0x13;
    video.columnByte = 40;
    video.rowByte = 49;
    video.cursorColumn = 5;
    video.cursorRow = 7;
    video.activePage = 1;
    TestSetUpVideo(video);
    PokeByte(0xB800, 0, 'X');
    Call(0x0003);
    EXPECT_EQ(PeekByte(0x40, 0x49), 3);
    EXPECT_EQ(PeekWord(0x40, 0x4A), 80);
    EXPECT_EQ(PeekByte(0x40, 0x84), 24);
    EXPECT_EQ(PeekWord(0xB800, 0), 0x0720);
    // Offset 3998 is the last cell, 80 * 25 * 2 - 2; 0x0720 is a space with attribute 7.
    EXPECT_EQ(PeekWord(0xB800, 3998), 0x0720);
    uint8_t column, row;
    TestCursor(0, &column, &row);
    EXPECT_EQ(column, 0);
    EXPECT_EQ(row, 0);
    EXPECT_EQ(TestActivePage(), 0);
}

TEST_F(VideoBiosTest, SetModeWithBitSevenKeepsTheScreen) {
    PokeByte(0xB800, 0, 'X');
    Call(0x0083);
    EXPECT_EQ(PeekByte(0xB800, 0), 'X');
    // The stored mode is 3, without the flag bit of 0x83.
    EXPECT_EQ(PeekByte(0x40, 0x49), 3);
}

TEST_F(VideoBiosTest, TheRowByteIsKeptOnlyByEgaAndVga) {
    TestVideo video;
    video.adapter = VideoAdapter::kCga;
    // No row count written by these calls would be 0xFF, so its survival shows the byte was not
    // touched.
    video.rowByte = 0xFF;
    TestSetUpVideo(video);
    Call(0x0003);
    EXPECT_EQ(PeekByte(0x40, 0x84), 0xFF);
    Call(0x1112);
    EXPECT_EQ(PeekByte(0x40, 0x84), 0xFF);
    Adapter(VideoAdapter::kVga);
    Call(0x1112);
    // The 8-line font gives 400 / 8 = 50 rows on a VGA and 350 / 8 = 43 on an EGA; the byte holds
    // the last row, one less.
    EXPECT_EQ(PeekByte(0x40, 0x84), 49);
    Adapter(VideoAdapter::kEga);
    Call(0x1112);
    EXPECT_EQ(PeekByte(0x40, 0x84), 42);
}

TEST_F(VideoBiosTest, CursorIsKeptPerPageAndPageZeroIsSelectable) {
    // DH is the row, DL the column and BH the page; setting page 3 next must not disturb page 0.
    Call(0x0200, 0x0000, 0, 24 << 8 | 79);
    Call(0x0200, 0x0300, 0, 1 << 8 | 2);
    EXPECT_EQ(Call(0x0300, 0x0000).dx, 24 << 8 | 79);
    EXPECT_EQ(Call(0x0300, 0x0300).dx, 1 << 8 | 2);
    // Off the screen is taken unchanged.
    Call(0x0200, 0x0000, 0, 26 << 8 | 0);
    uint8_t column, row;
    TestCursor(0, &column, &row);
    EXPECT_EQ(column, 0);
    EXPECT_EQ(row, 26);
    Call(0x0503);
    EXPECT_EQ(TestActivePage(), 3);
    Call(0x0500);
    EXPECT_EQ(TestActivePage(), 0);
}

TEST(TextGeometryTest, ATerminalIsCappedToWhatATextModeHolds) {
    struct Case {
        unsigned columns, rows;
        uint8_t columnByte, lastRowByte;
    } cases[] = {
        {0, 0, 80, 24},  // no terminal
        {80, 0, 80, 24}, // a terminal that reports no size
        {80, 25, 80, 24},
        {132, 43, 132, 42},
        {300, 30, 255, 29},   // too wide
        {100, 300, 100, 253}, // too tall: 254 rows at most
        {255, 254, 255, 127}, // 64 KiB of cells: 32768 / 255 rows
        {200, 200, 200, 162},
        // Too short: a PC text mode has 25 rows at least.
        {80, 24, 80, 24},
        {80, 15, 80, 24},
        {1, 1, 1, 24},
    };
    for (const Case& c : cases) {
        uint8_t columnByte = 0, lastRowByte = 0;
        CapTextGeometry(c.columns, c.rows, &columnByte, &lastRowByte);
        EXPECT_EQ(columnByte, c.columnByte) << c.columns << "x" << c.rows;
        EXPECT_EQ(lastRowByte, c.lastRowByte) << c.columns << "x" << c.rows;
        // Two bytes a cell must fit one 64 KiB segment: 200 columns allow 32768 / 200 = 163 rows,
        // hence last row 162.
        EXPECT_LE(columnByte * (lastRowByte + 1) * 2, 0x10000);
    }
}
