#include "driver/rotate.h"

#include "driver/endrecord.h"
#include "driver/ioresult.h"
#include "driver/joinedtext.h"
#include "driver/run.h"
#include "driver/screens.h"
#include "driver/target.h"
#include "driver/textfile.h"
#include "messages/catalogue.h"
#include "selfupdate/selfupdate.h"

ShortStr ListLine;
ShortStr FirstLine;
ShortStr SelectedLine;
int16_t UsableLineCount;
uint16_t IndexStoreResult;

static TextFile LineList;

static constexpr int16_t kIndexLimit = 32767;

bool IsSkippedLine(const ShortStr* line) {
    return line->len == 0 || line->ch[0] == ';' || line->ch[0] == ' ';
}

// The failed operation's text, a blank and the list's name.
[[noreturn]] static void FailOnList(MessageId operation, EndStep step) {
    ShortStr name = MessageText(MsgLineListName);
    NoteFileFailure(EndFile::kList, step, IoFailure, &name);
    FatalError(JoinedTexts(operation, MsgLineListName));
}

void RotateLine() {
    ShortStr name = MessageText(MsgLineListName);
    OpenTextFile(&LineList, &name);
    if (!IoOk())
        FailOnList(MsgOpenFail, EndStep::kOpen);
    for (;;) {
        if (TextAtEnd(&LineList))
            break;
        if (UsableLineCount >= RotationIndex)
            break;
        // Only the first usable line and the selected one are read out: the
        // lines between them are only counted, and skipped lines passed over.
        // The list is read in the same blocks as line by line, and each read
        // that may fail does so at the same test.
        int16_t between = UsableLineCount == 0 ? 0 : RotationIndex - UsableLineCount - 1;
        bool passed =
            PassOverTextLines(&LineList, static_cast<uint16_t>(between), &UsableLineCount);
        if (!IoOk())
            FailOnList(MsgReadFail, EndStep::kRead);
        if (passed)
            continue;
        ReadTextLine(&LineList, &ListLine, kLineMax);
        if (!IoOk())
            FailOnList(MsgReadFail, EndStep::kRead);
        if (IsSkippedLine(&ListLine))
            continue;
        UsableLineCount++;
        if (UsableLineCount == 1)
            StrAssign(&FirstLine, &ListLine, kLineMax);
        if (UsableLineCount == RotationIndex) {
            StrAssign(&SelectedLine, &ListLine, kLineMax);
            UpdateTargetRecord(SelectedLine);
        }
    }
    CloseTextFile(&LineList);
    if (!IoOk())
        FailOnList(MsgCloseFail, EndStep::kClose);
    if (UsableLineCount == 0) {
        NoteEnd(EndCause::kNoUsableLine, EndFile::kList, &name);
        UsageScreen();
    }
    if (UsableLineCount < RotationIndex) {
        RotationIndex = 1;
        StrAssign(&SelectedLine, &FirstLine, kLineMax);
        UpdateTargetRecord(SelectedLine);
    }
    // The driver runs without overflow checks: the sum is taken as the 16-bit
    // machine would take it.
    int32_t next = RotationIndex + 1;
    if (next == kIndexLimit)
        next = 1;
    RotationIndex = static_cast<int16_t>(next);
    IndexStoreResult = PersistConstant(&RotationIndex, 2);
}
