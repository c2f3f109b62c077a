#include "driver/rotate.h"

#include "driver/ioresult.h"
#include "driver/joinedtext.h"
#include "driver/run.h"
#include "driver/runend.h"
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

int32_t VisitUsableLines(UsableLineVisitor visit) {
    ShortStr name = MessageText(MsgLineListName);
    OpenTextFile(&LineList, &name);
    if (!IoOk())
        FailOnList(MsgOpenFail, EndStep::kOpen);
    int32_t count = 0;
    int32_t wanted = 1;
    for (;;) {
        if (TextAtEnd(&LineList))
            break;
        if (wanted == 0)
            break;
        // Only the lines asked for are read out: the lines before them are only
        // counted, and skipped lines passed over. The list is read in the same
        // blocks as line by line, and each read that may fail does so at the
        // same test.
        int16_t passed = 0;
        bool moved =
            PassOverTextLines(&LineList, static_cast<uint16_t>(wanted - count - 1), &passed);
        count += passed;
        if (!IoOk())
            FailOnList(MsgReadFail, EndStep::kRead);
        if (moved)
            continue;
        ReadTextLine(&LineList, &ListLine, kLineMax);
        if (!IoOk())
            FailOnList(MsgReadFail, EndStep::kRead);
        if (IsSkippedLine(&ListLine))
            continue;
        count++;
        wanted = visit(count, &ListLine);
    }
    CloseTextFile(&LineList);
    if (!IoOk())
        FailOnList(MsgCloseFail, EndStep::kClose);
    if (count == 0) {
        NoteEnd(EndCause::kNoUsableLine, EndFile::kList, &name);
        UsageScreen();
    }
    return count;
}

int32_t KeepSelectedLine(int32_t number, const ShortStr* line) {
    if (number == 1)
        StrAssign(&FirstLine, line, kLineMax);
    if (number != RotationIndex)
        return RotationIndex;
    StrAssign(&SelectedLine, line, kLineMax);
    return 0;
}

bool SelectRunLine(UsableLineVisitor visit) {
    int32_t count = VisitUsableLines(visit);
    UsableLineCount = static_cast<int16_t>(count);
    if (count >= RotationIndex)
        return false;
    RotationIndex = 1;
    StrAssign(&SelectedLine, &FirstLine, kLineMax);
    return true;
}

// The selected line is written while the list is still open, as soon as it is
// read.
static int32_t WriteSelectedLine(int32_t number, const ShortStr* line) {
    int32_t wanted = KeepSelectedLine(number, line);
    if (wanted == 0)
        UpdateTargetRecord(SelectedLine);
    return wanted;
}

void RotateLine() {
    if (SelectRunLine(WriteSelectedLine))
        UpdateTargetRecord(SelectedLine);
    // The driver runs without overflow checks: the sum is taken as the 16-bit
    // machine would take it.
    int32_t next = RotationIndex + 1;
    if (next == kIndexLimit)
        next = 1;
    RotationIndex = static_cast<int16_t>(next);
    IndexStoreResult = PersistConstant(&RotationIndex, 2);
}
