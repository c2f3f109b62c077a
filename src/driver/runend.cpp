#include "driver/runend.h"

RunEnd RunEndRecord;

static void CopyText(char* to, const ShortStr* text) {
    uint8_t length = text == nullptr ? 0 : text->len;
    if (length > kMaxEndText)
        length = kMaxEndText;
    for (uint8_t i = 0; i < length; i++)
        to[i] = static_cast<char>(text->ch[i]);
    to[length] = 0;
}

void NoteEnd(EndCause cause, EndFile file, const ShortStr* path) {
    RunEndRecord.cause = cause;
    RunEndRecord.file = file;
    RunEndRecord.step = EndStep::kNone;
    RunEndRecord.dosResult = 0;
    RunEndRecord.number = 0;
    RunEndRecord.limit = 0;
    RunEndRecord.fieldDamaged = false;
    RunEndRecord.errorRowLength = 0;
    CopyText(RunEndRecord.path, path);
    RunEndRecord.name[0] = 0;
}

void NoteFileFailure(EndFile file, EndStep step, uint16_t dosResult, const ShortStr* path) {
    NoteEnd(EndCause::kFileFailed, file, path);
    RunEndRecord.step = step;
    RunEndRecord.dosResult = dosResult;
}

void NoteEndName(const ShortStr* name) {
    CopyText(RunEndRecord.name, name);
}
