#include "driver/screens.h"

#include "driver/runend.h"
#include "driver/joinedtext.h"
#include "driver/rotate.h"
#include "messages/catalogue.h"
#include "runtime/textstream.h"
#include "screen/direct.h"

static constexpr uint8_t kCyan = 3;
static constexpr uint8_t kLightGrey = 7;
static constexpr uint8_t kLightRed = 12;
static constexpr uint8_t kYellow = 14;
static constexpr uint8_t kBrightWhite = 15;

static void WriteText(uint8_t column, uint8_t row, uint8_t attribute, MessageId id) {
    FastWrite(column, row, attribute, MessageText(id));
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
    FastWrite(0, 0, kYellow, JoinedTexts(MsgProgramTitle, MsgTitleTail));
}

void CompletionScreen() {
    StartScreen();
    FastWrite(0, 2, kCyan, JoinedTexts(MsgDoneLead, MsgProgramTitle));
    WriteText(0, 4, kLightRed, MsgDoneNote);
    SetCursor(0, 5);
    if (IndexStoreResult == 0) {
        NoteEnd(EndCause::kDone, EndFile::kNone, nullptr);
    } else {
        NoteEnd(EndCause::kIndexNotStored, EndFile::kImage, nullptr);
        RunEndRecord.dosResult = IndexStoreResult;
    }
    RecordRunEnd(&RunEndRecord);
    Halt(IndexStoreResult == 0 ? kExitDone : kExitIndexNotStored);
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
    FastWrite(5, 8, kBrightWhite, semicolon);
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
    RecordRunEnd(&RunEndRecord);
    Halt(kExitUsage);
}

void HelpScreen() {
    DrawUsageScreen();
    NoteEnd(EndCause::kDone, EndFile::kNone, nullptr);
    RecordRunEnd(&RunEndRecord);
    Halt(kExitDone);
}

void FatalError(const ShortStr& message) {
    StartScreen();
    ShortStr row = MessageText(MsgErrorLead);
    StrAppendLiteral(&row, " ");
    StrAppend(&row, &message);
    FastWrite(0, 2, kLightGrey, row);
    SetCursor(0, 4);
    RunEndRecord.errorRowLength = row.len;
    RecordRunEnd(&RunEndRecord);
    Halt(kExitFatal);
}
