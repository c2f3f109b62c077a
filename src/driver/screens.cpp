#include "driver/screens.h"

#include "driver/joinedtext.h"
#include "driver/rotate.h"
#include "driver/runend.h"
#include "messages/catalogue.h"
#include "runtime/textstream.h"
#include "screen/direct.h"
#include "screen/geometry.h"

static constexpr uint8_t kCyan = 3;
static constexpr uint8_t kLightGrey = 7;
static constexpr uint8_t kLightRed = 12;
static constexpr uint8_t kYellow = 14;
static constexpr uint8_t kBrightWhite = 15;

// The screen being drawn, as cells from the top-left one: where its text ends
// so far, and whether a text began on cells another had taken (a row too long
// for the screen's width, run into the next).
static uint32_t DrawnEnd;
static bool DrawnOver;

static void Draw(uint8_t column, uint8_t row, uint8_t attribute, const ShortStr& text) {
    uint32_t start = static_cast<uint32_t>(row) * ScreenGeometry.Columns + column;
    if (start < DrawnEnd)
        DrawnOver = true;
    if (start + text.len > DrawnEnd)
        DrawnEnd = start + text.len;
    FastWrite(column, row, attribute, text);
}

static void WriteText(uint8_t column, uint8_t row, uint8_t attribute, MessageId id) {
    Draw(column, row, attribute, MessageText(id));
}

// The rows from the top that the screen's text takes, wrapped rows included.
static uint16_t DrawnRows() {
    uint16_t columns = ScreenGeometry.Columns == 0 ? 1 : ScreenGeometry.Columns;
    return static_cast<uint16_t>((DrawnEnd + columns - 1) / columns);
}

[[noreturn]] static void EndOnScreen(uint8_t code) {
    HandEndDown(DrawnOver ? kScreenNotWhole : DrawnRows());
    Halt(code);
}

void PrepareRunScreen() {
    HideCursor();
    SetTextColor(kLightGrey);
    ClearScreen();
}

// The screen cleared, then the title row that every screen begins with. A
// view comes here with the screen as it found it.
static void StartScreen() {
    PrepareRunScreen();
    DrawnEnd = 0;
    DrawnOver = false;
    Draw(0, 0, kYellow, JoinedTexts(MsgProgramTitle, MsgTitleTail));
}

void CompletionScreen() {
    StartScreen();
    Draw(0, 2, kCyan, JoinedTexts(MsgDoneLead, MsgProgramTitle));
    WriteText(0, 4, kLightRed, MsgDoneNote);
    SetCursor(0, 5);
    if (IndexStoreResult == 0) {
        NoteEnd(EndCause::kDone, EndFile::kNone, nullptr);
    } else {
        NoteEnd(EndCause::kIndexNotStored, EndFile::kImage, nullptr);
        NoteEndResult(IndexStoreResult);
    }
    EndOnScreen(IndexStoreResult == 0 ? kExitDone : kExitIndexNotStored);
}

static void DrawUsageScreen() {
    StartScreen();
    WriteText(0, 2, kCyan, MsgUsage01);
    WriteText(0, 4, kLightGrey, MsgUsage02);
    WriteText(0, 5, kLightGrey, MsgUsage03);
    WriteText(5, 7, kBrightWhite, MsgUsage04);
    ShortStr semicolon;
    StrClear(&semicolon);
    StrAppendLiteral(&semicolon, ";");
    Draw(5, 8, kBrightWhite, semicolon);
    WriteText(5, 9, kBrightWhite, MsgUsage05);
    WriteText(5, 10, kBrightWhite, MsgUsage06);
    WriteText(0, 12, kLightGrey, MsgUsage07);
    WriteText(0, 13, kLightGrey, MsgUsage08);
    WriteText(0, 15, kLightGrey, MsgUsage09);
    WriteText(0, 17, kLightGrey, MsgUsage10);
    WriteText(0, 18, kLightGrey, MsgUsage11);
    WriteText(0, 19, kLightGrey, MsgUsage12);
    SetCursor(0, 20);
}

void UsageScreen() {
    DrawUsageScreen();
    EndOnScreen(kExitUsage);
}

void HelpScreen() {
    DrawUsageScreen();
    NoteEnd(EndCause::kDone, EndFile::kNone, nullptr);
    EndOnScreen(kExitDone);
}

void FatalError(const ShortStr& message) {
    StartScreen();
    ShortStr row = MessageText(MsgErrorLead);
    StrAppendLiteral(&row, " ");
    StrAppend(&row, &message);
    Draw(0, 2, kLightGrey, row);
    SetCursor(0, 4);
    EndOnScreen(kExitFatal);
}
