/*
 * Checks how the emulated text screen is turned into output when a program ends, either as plain
 * text or as escape sequences for a terminal. The screen tests poke character and attribute bytes
 * into video memory, set the cursor through the video BIOS call, and compare what PlainScreenText
 * or TerminalScreenText makes of DisplayedPage0. Both renderers depend on the code page 437 glyphs
 * tested first.
 */
#include <gtest/gtest.h>

#include <set>

#include "platform/machine.h"
#include "platform/posix/terminal.h"
#include "platform/posix/testhooks.h"

namespace {

std::string Utf8(uint8_t ch) {
    std::string s;
    AppendCp437AsUtf8(&s, ch);
    return s;
}

// The screen is 10 columns by 4 rows, as rowByte holds the number of the last row, not a count.
// Small sizes keep the expected strings short.
class EndScreenTest : public ::testing::Test {
  protected:
    void SetUp() override {
        TestResetMachine();
        TestVideo video;
        video.columnByte = 10;
        video.rowByte = 3;
        TestSetUpVideo(video);
        // 40 cells are the whole screen. Each word has the character 0x20 in its low byte and the
        // attribute 0x07 in its high byte.
        for (uint16_t i = 0; i < 40; i++)
            PokeWord(0xB800, static_cast<uint16_t>(i * 2), 0x0720);
    }
    void TearDown() override {
        TestResetMachine();
    }
    // A cell takes two bytes, character then attribute: column 3 of row 1 is cell 13, at offset
    // 26. Text that runs past column 9 goes on in the next row.
    void Put(unsigned column, unsigned row, const std::string& text, uint8_t attribute = 0x07) {
        for (size_t i = 0; i < text.size(); i++) {
            uint16_t at = static_cast<uint16_t>((row * 10 + column + i) * 2);
            PokeByte(0xB800, at, static_cast<uint8_t>(text[i]));
            PokeByte(0xB800, static_cast<uint16_t>(at + 1), attribute);
        }
    }
};

} // namespace

TEST(Cp437Test, EveryCodeShowsAsItsGlyph) {
    struct Case {
        uint8_t code;
        const char* glyph;
    } cases[] = {{0x00, " "}, {0x01, "☺"}, {0x03, "♥"},     {0x0D, "♪"}, {0x1B, "←"}, {0x41, "A"},
                 {0x7E, "~"}, {0x7F, "⌂"}, {0x80, "Ç"},     {0x9E, "₧"}, {0xB0, "░"}, {0xB3, "│"},
                 {0xC4, "─"}, {0xC9, "╔"}, {0xCD, "═"},     {0xDB, "█"}, {0xE1, "ß"}, {0xE3, "π"},
                 {0xF9, "∙"}, {0xFE, "■"}, {0xFF, "\u00A0"}};
    for (const Case& c : cases)
        EXPECT_EQ(Utf8(c.code), c.glyph) << static_cast<int>(c.code);
    // Every code has a glyph of its own.
    std::set<uint16_t> seen(std::begin(kCp437ToUnicode), std::end(kCp437ToUnicode));
    // The set drops duplicates, so 256 members mean that no two codes share a table entry.
    EXPECT_EQ(seen.size(), 256u);
}

TEST_F(EndScreenTest, PlainTextDropsTrailingBlanksAndEmptyRows) {
    Put(0, 0, "Title");
    Put(3, 1, "\xC9\xCD\xBB");
    Put(9, 3, " ");
    std::string expected = "Title\n   ╔═╗\n";
    EXPECT_EQ(PlainScreenText(DisplayedPage0()), expected);
    // The explicit length 2 keeps the NUL in the string. It counts as a blank at the end of the
    // row, and row 2, now followed by text, becomes an empty line instead of being dropped.
    Put(0, 3, std::string("x\0", 2));
    EXPECT_EQ(PlainScreenText(DisplayedPage0()), expected + "\nx\n");
    // The byte at 0040:0084 is the BIOS's last row number, so 0 leaves a screen of one row.
    PokeByte(0x40, 0x84, 0);
    EXPECT_EQ(PlainScreenText(DisplayedPage0()), "Title\n");
}

TEST_F(EndScreenTest, AnAdapterWithoutARowCountShowsTwentyFiveRows) {
    TestVideo video;
    video.adapter = VideoAdapter::kCga;
    video.columnByte = 10;
    video.rowByte = 3;
    TestSetUpVideo(video);
    // The row byte of 3 is not consulted for this adapter; otherwise the answer would be 4.
    EXPECT_EQ(DisplayedPage0().rows, 25);
    video.adapter = VideoAdapter::kHercules;
    video.mode = 7;
    TestSetUpVideo(video);
    EXPECT_EQ(DisplayedPage0().segment, 0xB000);
}

TEST_F(EndScreenTest, TheTerminalGetsEveryRowPlacedWithItsColours) {
    // Attribute 0x1E is foreground 14 on background 1. The PC has blue as 1 and red as 4, ANSI the
    // other way round, so it becomes 93;44, and 0x4F below becomes 97;41.
    Put(0, 0, "AB", 0x1E);
    Put(9, 1, "\x01", 0x4F);
    // Function 2 takes the row in the high byte and the column in the low byte, both from 0. Row
    // 2, column 5 is thus 3;6 in the terminal's count from 1.
    VideoRegs regs = {0x0200, 0, 0, 2 << 8 | 5};
    CallVideoBios(&regs);
    std::string out = TerminalScreenText(DisplayedPage0(), 80, 25, true);
    EXPECT_EQ(out.substr(0, 11), "\x1b[0m\x1b[H\x1b[2J");
    // Yellow on blue, then the cell's grey on black.
    EXPECT_NE(out.find("\x1b[1;1H\x1b[0;93;44mAB\x1b[0;37;40m        "), std::string::npos);
    // A row that fills its last column does not carry the next row along.
    EXPECT_NE(out.find("\x1b[0;97;41m☺\x1b[3;1H"), std::string::npos);
    EXPECT_NE(out.find("\x1b[4;1H"), std::string::npos);
    EXPECT_EQ(out.find("\x1b[5;1H"), std::string::npos);
    EXPECT_EQ(out.substr(out.size() - 10), "\x1b[0m\x1b[3;6H");
}

TEST_F(EndScreenTest, WithoutColourOnlyCharactersAndPlacesAreSent) {
    Put(0, 0, "AB", 0x1E);
    std::string out = TerminalScreenText(DisplayedPage0(), 80, 25, false);
    EXPECT_NE(out.find("\x1b[1;1HAB        \x1b[2;1H"), std::string::npos);
    // The plain reset "\x1b[0m" does not match this pattern and may still be sent; only colour
    // settings are ruled out.
    EXPECT_EQ(out.find("\x1b[0;"), std::string::npos);
}

TEST_F(EndScreenTest, ACursorOffTheScreenIsLeftBelowIt) {
    // Row 5 lies below the last row, 3, so the output ends on terminal row 4 with a line break
    // after it.
    VideoRegs regs = {0x0200, 0, 0, 5 << 8 | 0};
    CallVideoBios(&regs);
    std::string out = TerminalScreenText(DisplayedPage0(), 80, 25, true);
    EXPECT_EQ(out.substr(out.size() - 12), "\x1b[0m\x1b[4;1H\r\n");
    // A terminal smaller than the screen shows its top-left corner only.
    regs = {0x0200, 0, 0, 1 << 8 | 8};
    CallVideoBios(&regs);
    // The cursor's row 1 is shown but its column 8 is not, as the terminal has 6 columns, so it
    // too counts as off the screen.
    out = TerminalScreenText(DisplayedPage0(), 6, 2, false);
    EXPECT_EQ(out, "\x1b[0m\x1b[H\x1b[2J\x1b[1;1H      \x1b[2;1H      \x1b[0m\x1b[2;1H\r\n");
}
