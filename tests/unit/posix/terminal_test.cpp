#include <gtest/gtest.h>

#include <set>

#include "platform/hosted/cp437.h"
#include "platform/machine.h"
#include "support/testmachine.h"

namespace {

std::string Utf8(uint8_t ch) {
    std::string s;
    AppendCp437AsUtf8(&s, ch);
    return s;
}

class EndScreenTest : public ::testing::Test {
  protected:
    void SetUp() override {
        TestResetMachine();
        TestVideo video;
        video.columnByte = 10;
        // The row byte holds the number of the last row, so 3 gives four rows, and the 40 cells
        // filled below blank the whole page.
        video.rowByte = 3;
        TestSetUpVideo(video);
        for (uint16_t i = 0; i < 40; i++)
            PokeWord(0xB800, static_cast<uint16_t>(i * 2), 0x0720);
    }
    void TearDown() override {
        TestResetMachine();
    }
    void SetCursorTo(unsigned column, unsigned row) {
        // BIOS function 02h takes the row in the high byte of DX and the column in the low one.
        // Nothing is clipped here, so a test can place the cursor off the page.
        VideoRegs regs = {0x0200, 0, 0, static_cast<uint16_t>(row << 8 | column)};
        CallVideoBios(&regs);
    }
    void Put(unsigned column, unsigned row, const std::string& text, uint8_t attribute = 0x07) {
        for (size_t i = 0; i < text.size(); i++) {
            // A cell is two bytes, character then attribute. Text past column 9 runs on into the
            // next row.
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
    EXPECT_EQ(seen.size(), 256u);
}

TEST_F(EndScreenTest, PlainTextDropsTrailingBlanksAndEmptyRows) {
    Put(0, 0, "Title");
    Put(3, 1, "\xC9\xCD\xBB");
    Put(9, 3, " ");
    std::string expected = "Title\n   ╔═╗\n";
    EXPECT_EQ(PlainScreenText(DisplayedPage0()), expected);
    // The explicit length keeps the NUL, which counts as a trailing blank. Row 2 is empty but now
    // lies above a used row, so it stays as a bare line feed.
    Put(0, 3, std::string("x\0", 2));
    EXPECT_EQ(PlainScreenText(DisplayedPage0()), expected + "\nx\n");
    // Offset 84h of the BIOS data area is the row byte; 0 leaves only row 0.
    PokeByte(0x40, 0x84, 0);
    EXPECT_EQ(PlainScreenText(DisplayedPage0()), "Title\n");
}

// rotline's own texts are ASCII: bytes above 7Fh on its screen are the host's
// text (a path), which on Linux is UTF-8 and shows as its characters; bytes
// that form no UTF-8 character show their PC glyphs. (Another program on the
// PC draws code page 437: seamdemo_test.cpp.)
TEST_F(EndScreenTest, Utf8TextShowsAsItsCharactersOtherBytesAsPcGlyphs) {
    SetScreenHoldsHostText(true);
    struct Case {
        std::string cells, shown;
    } cases[] = {
        {"Gr\xC3\xBC\xC3\x9F"
         "e",
         "Grüße"},
        {"\xE6\x97\xA5\xF0\x9F\x98\x80", "日😀"},
        {"\xC3(", "├("},                        // a lead without its continuation
        {"\xC0\xAF\xE0\x80\xAF", "└»α\u00C7»"}, // overlong forms
        {"\xED\xA0\x80", "φá\u00C7"},           // a surrogate
        {"\xF4\x90\x80\x80", "⌠É\u00C7\u00C7"}, // past U+10FFFF
        {"\xC2\x9B", "┬¢"},                     // C1 control CSI: a terminal could act on it
        {"\xC2\xA0|", "\u00A0|"},
    };
    for (const Case& c : cases) {
        SetUp();
        Put(0, 0, c.cells);
        EXPECT_EQ(PlainScreenText(DisplayedPage0()), c.shown + "\n") << c.shown;
        EXPECT_EQ(TerminalScreenText(DisplayedPage0(), false), c.shown + "\r\n") << c.shown;
    }
    // A character run on past the end of its row is one, at the end of that row.
    SetUp();
    Put(8, 0, "a\xC3\xBC");
    EXPECT_EQ(PlainScreenText(DisplayedPage0()), "        aü\n\n");
    SetScreenHoldsHostText(false);
}

// A terminal whose cursor stands after text on its line gets the screen on a
// fresh line: a line's worth of blanks wraps onto the next line from any
// column but the first, and a carriage return goes to its start.
TEST_F(EndScreenTest, TheScreenStartsOnAFreshLine) {
    Put(0, 0, "AB");
    EXPECT_EQ(TerminalScreenText(DisplayedPage0(), false, 12), std::string(12, ' ') + "\rAB\r\n");
    // Nothing to show: nothing at all.
    SetUp();
    EXPECT_EQ(TerminalScreenText(DisplayedPage0(), false, 12), "");
}

TEST_F(EndScreenTest, AnAdapterWithoutARowCountShowsTwentyFiveRows) {
    TestVideo video;
    video.adapter = VideoAdapter::kCga;
    video.columnByte = 10;
    video.rowByte = 3;
    TestSetUpVideo(video);
    EXPECT_EQ(DisplayedPage0().rows, 25);
    video.adapter = VideoAdapter::kHercules;
    video.mode = 7;
    TestSetUpVideo(video);
    EXPECT_EQ(DisplayedPage0().segment, 0xB000);
}

TEST_F(EndScreenTest, TheTerminalGetsTheRowsInUseBelowItsCursorWithTheirColours) {
    // 1Eh is yellow on blue. PC colours have blue in bit 0 and red in bit 2, the terminal's the
    // other way round, so background 1 becomes 44 and foreground 0Eh becomes 93.
    Put(0, 0, "AB", 0x1E);
    Put(9, 1, "\x01", 0x4F);
    SetCursorTo(5, 2);
    // Rows follow one another as output does; the PC's default colours and its
    // black background are the terminal's own, and a line feed is never sent
    // in another colour. The cursor ends where the program put it.
    EXPECT_EQ(TerminalScreenText(DisplayedPage0(), true),
              "\x1b[0;93;44mAB\x1b[0m\r\n         \x1b[0;97;41m☺\x1b[0m\r\n\x1b[5C");
    EXPECT_EQ(TerminalScreenText(DisplayedPage0(), false), "AB\r\n         ☺\r\n\x1b[5C");
}

TEST_F(EndScreenTest, EveryColourButBlackBackgroundAndTheDefaultKeepsItsColour) {
    // The blink bit, 80h, is dropped: 87h counts as the default 07h, and 8Ch comes out as steady
    // bright red, 91.
    struct Case {
        uint8_t attribute;
        const char* colours;
    } cases[] = {{0x07, ""},
                 {0x87, ""},
                 {0x00, "\x1b[0;30m"},
                 {0x04, "\x1b[0;31m"},
                 {0x0E, "\x1b[0;93m"},
                 {0x8C, "\x1b[0;91m"},
                 {0x17, "\x1b[0;37;44m"},
                 {0x70, "\x1b[0;30;47m"},
                 {0x1F, "\x1b[0;97;44m"}};
    for (const Case& c : cases) {
        Put(0, 0, "X", c.attribute);
        std::string reset = c.colours[0] == 0 ? "" : "\x1b[0m";
        EXPECT_EQ(TerminalScreenText(DisplayedPage0(), true),
                  std::string(c.colours) + "X" + reset + "\r\n")
            << static_cast<int>(c.attribute);
    }
}

TEST_F(EndScreenTest, TheCursorNeverEndsOnOrAboveARowInUse) {
    struct Case {
        const char* what;
        bool text; // "0123456789abcde" from row 1: it runs on into row 2
        unsigned column, row;
        bool colour; // a blue blank in row 3
        std::string end;
    } cases[] = {
        {"nothing shown, the cursor kept", false, 3, 2, false, "\r\n\r\n\x1b[3C"},
        {"nothing shown, the cursor hidden", false, 0, 5, false, ""},
        {"on a row the text runs on into", true, 0, 2, false, "\r\n"},
        {"below the text", true, 2, 3, false, "\r\n\x1b[2C"},
        {"hidden below the screen", true, 0, 5, false, "\r\n"},
        {"right of the screen", true, 10, 3, false, "\r\n"},
        {"on a row only a background shows", true, 0, 3, true, "\x1b[0m\r\n"},
    };
    for (const Case& c : cases) {
        // The cases share one test, so the page must be blanked again before each.
        SetUp();
        if (c.text)
            Put(0, 1, "0123456789abcde");
        if (c.colour)
            Put(4, 3, " ", 0x10);
        SetCursorTo(c.column, c.row);
        std::string out = TerminalScreenText(DisplayedPage0(), true);
        // Only the tail is compared. The length check keeps the unsigned subtraction from
        // wrapping, which would make substr throw.
        EXPECT_EQ(out.substr(out.size() < c.end.size() ? 0 : out.size() - c.end.size()), c.end)
            << c.what;
        EXPECT_EQ(out.find(";40m"), std::string::npos) << c.what;
    }
}
