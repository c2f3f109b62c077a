#include "driver/runend.h"

static RunEnd Account;

static void CopyText(char* to, const ShortStr* text) {
    uint8_t length = text == nullptr ? 0 : text->len;
    if (length > kMaxEndText)
        length = kMaxEndText;
    for (uint8_t i = 0; i < length; i++)
        to[i] = static_cast<char>(text->ch[i]);
    to[length] = 0;
}

void NoteEnd(EndCause cause, EndFile file, const ShortStr* path) {
    Account.cause = cause;
    Account.file = file;
    Account.step = EndStep::kNone;
    Account.dosResult = 0;
    Account.number = 0;
    Account.limit = 0;
    Account.fieldDamaged = false;
    CopyText(Account.path, path);
    Account.name[0] = 0;
}

void NoteFileFailure(EndFile file, EndStep step, uint16_t dosResult, const ShortStr* path) {
    NoteEnd(EndCause::kFileFailed, file, path);
    Account.step = step;
    Account.dosResult = dosResult;
}

void NoteEndFound(EndCause cause, uint32_t number, uint16_t limit) {
    Account.cause = cause;
    Account.number = number;
    Account.limit = limit;
}

void NoteEndName(const ShortStr* name) {
    CopyText(Account.name, name);
}

void NoteFieldDamaged() {
    Account.fieldDamaged = true;
}

void NoteEndResult(uint16_t dosResult) {
    Account.dosResult = dosResult;
}

void HandEndDown(uint16_t rows) {
    Account.screenRows = rows;
    RecordRunEnd(&Account);
}
