#include "driver/target.h"

#include "common/openmode.h"
#include "driver/environment.h"
#include "driver/ioresult.h"
#include "driver/joinedtext.h"
#include "driver/runend.h"
#include "driver/screens.h"
#include "messages/catalogue.h"
#include "platform/config.h"
#include "platform/machine.h"

// The longest pause between two tries of a refused lock, in milliseconds.
static constexpr uint16_t kLongestLockPause = 32;

TargetRecordRec TargetRecord;
ShortStr TargetPath;
RecordFile TargetFile;
bool TargetFieldDamaged;

static_assert(__builtin_offsetof(TargetRecordRec, textLength) == kTextFieldOffset,
              "the text field's length byte is at 1297");

void CleanLine(ShortStr* line) {
    if (line->len > kLineMax)
        line->len = kLineMax;
    while (line->len > 0 && line->ch[line->len - 1] == ' ')
        line->len--;
    for (uint8_t i = 0; i < line->len; i++)
        if (line->ch[i] < 0x20)
            line->ch[i] = '*';
}

// The failed operation's text, a blank and the target file's name.
[[noreturn]] static void FailOnTarget(MessageId operation) {
    FatalError(JoinedTexts(operation, MsgTargetFileName));
}

// The failed step on the target file, with the result it ended with.
static void NoteTargetFailure(EndStep step, uint16_t result) {
    NoteFileFailure(EndFile::kTarget, step, result, &TargetPath);
}

[[noreturn]] static void FailOnFirstOpen() {
    ShortStr message;
    StrClear(&message);
    StrAppendLiteral(&message, " ");
    AppendText(&message, MsgOpenFailLead);
    StrAppendLiteral(&message, " ");
    AppendText(&message, MsgTargetFileName);
    StrAppendLiteral(&message, ". ");
    AppendText(&message, MsgOpenFailDirLead);
    StrAppend(&message, &TargetPath);
    StrAppendLiteral(&message, "'");
    StrAppendLiteral(&message, " ");
    AppendText(&message, MsgOpenFailDirTail);
    FatalError(message);
}

// Locks record 0, waiting while another holder has it: a short pause after
// each refusal, growing to kLongestLockPause, until kLockWaitMilliseconds have
// been spent. Returns the last result; *spent is the time spent waiting.
static uint16_t LockTargetRecord(uint16_t* spent) {
    uint16_t waited = 0;
    uint16_t pause = 1;
    uint16_t result;
    while ((result = LockRecords(&TargetFile, 0, 1)) == kLockHeldByOther &&
           waited < kLockWaitMilliseconds) {
        DelayMilliseconds(pause);
        waited = static_cast<uint16_t>(waited + pause);
        if (pause < kLongestLockPause)
            pause = static_cast<uint16_t>(pause * 2);
    }
    *spent = waited;
    return result;
}

static void ReleaseLock() {
    UnlockRecords(&TargetFile, 0, 1);
}

static constexpr uint16_t kFieldBytesMax = 1 + sizeof TargetRecordRec::text;

// The field's length byte and its first `characters` characters, as the record holds them.
static void CopyTextField(uint8_t* to, uint8_t characters) {
    to[0] = TargetRecord.textLength;
    for (uint8_t i = 0; i < characters; i++)
        to[1 + i] = TargetRecord.text[i];
}

// Puts the field's first count old bytes back in place, still under the lock.
// Where that fails too, the field may be torn, and the run says so.
static void RestoreTextField(const uint8_t* saved, uint16_t count) {
    if (count == 0)
        return;
    SeekRecordByte(&TargetFile, 0, kTextFieldOffset);
    if (!IoOk()) {
        TargetFieldDamaged = true;
        return;
    }
    uint16_t done = 0;
    WriteRecordBytes(&TargetFile, saved, count, &done);
    if (!IoOk())
        TargetFieldDamaged = true;
}

void CheckRecordVersion() {
    uint16_t version =
        static_cast<uint16_t>(TargetRecord.version[0] | (TargetRecord.version[1] << 8));
    if (version >= kLowestRecordVersion)
        return;
    NoteEnd(EndCause::kOldVersion, EndFile::kTarget, &TargetPath);
    NoteEndFound(EndCause::kOldVersion, version, kLowestRecordVersion);
    ReleaseLock();
    FatalError(JoinedTexts(MsgProgramTitle, MsgOldFormat));
}

void UpdateTargetRecord(ShortStr line) {
    CleanLine(&line);

    ShortStr varName = MessageText(MsgTargetDirVarName);
    uint32_t directoryLength = 0;
    ShortStr directory = EnvironmentValue(&varName, &directoryLength);
    if (directory.len == 0) {
        ShortStr fileName = MessageText(MsgTargetFileName);
        NoteEnd(EndCause::kVariableMissing, EndFile::kTarget, &fileName);
        NoteEndName(&varName);
        ShortStr message;
        StrClear(&message);
        StrAppendLiteral(&message, "- ");
        AppendText(&message, MsgTargetFileName);
        StrAppendLiteral(&message, " ");
        AppendText(&message, MsgTargetDirVarMissing);
        FatalError(message);
    }

    ShortStr fileName = MessageText(MsgTargetFileName);
    uint32_t fullLength = directoryLength + 1 + fileName.len;
    StrAssign(&TargetPath, &directory, 255);
    StrAppendChar(&TargetPath, kDirectorySeparator);
    StrAppend(&TargetPath, &fileName);

    OpenMode = kOpenReadWriteDenyNone;
    // A path cut short would name another file: it is refused before any open.
    if (fullLength > 255 || fullLength > kMaxDosPath) {
        NoteEnd(EndCause::kPathTooLong, EndFile::kTarget, &TargetPath);
        NoteEndFound(EndCause::kPathTooLong, fullLength, kMaxDosPath);
        FailOnFirstOpen();
    }
    OpenRecordFile(&TargetFile, &TargetPath, kTargetRecordSize);
    if (!IoOk()) {
        NoteTargetFailure(EndStep::kOpen, IoFailure);
        FailOnFirstOpen();
    }

    // The record is written only under this run's lock, so that no update
    // another holder makes meanwhile is overwritten with what was read before
    // it. Where the file system keeps no locks at all (DOS without file
    // sharing support) there is nothing to wait for and the update goes on;
    // any other refusal (a bad handle, a full lock table, a critical error)
    // leaves the record as it is.
    uint16_t waited = 0;
    uint16_t lock = LockTargetRecord(&waited);
    if (lock != 0 && lock != kLockingNotKept) {
        NoteTargetFailure(EndStep::kLock, lock);
        if (lock == kLockHeldByOther)
            NoteEndFound(EndCause::kRecordLocked, waited, kLockWaitMilliseconds);
        FailOnTarget(MsgReadFail);
    }
    ReadRecord(&TargetFile, &TargetRecord);
    if (!IoOk()) {
        NoteTargetFailure(EndStep::kRead, IoFailure);
        if (IoFailure == kShortRead)
            NoteEndFound(EndCause::kRecordTooShort, TargetFile.moved, kTargetRecordSize);
        ReleaseLock();
        FailOnTarget(MsgReadFail);
    }
    CheckRecordVersion();

    // Only the bytes that change go out: the length byte and the new text. The
    // rest of the record is never rewritten, so a write that stops part-way
    // (a full disk, a size limit) can touch nothing but the field, and the
    // field's old bytes are kept to be put back.
    uint16_t fieldBytes = static_cast<uint16_t>(1 + line.len);
    uint8_t saved[kFieldBytesMax];
    CopyTextField(saved, line.len);
    TargetRecord.textLength = line.len;
    for (uint8_t i = 0; i < line.len; i++)
        TargetRecord.text[i] = line.ch[i];
    uint8_t fresh[kFieldBytesMax];
    CopyTextField(fresh, line.len);

    SeekRecordByte(&TargetFile, 0, kTextFieldOffset);
    if (!IoOk()) {
        NoteTargetFailure(EndStep::kSeek, IoFailure);
        ReleaseLock();
        FailOnTarget(MsgOpenFail);
    }
    uint16_t done = 0;
    WriteRecordBytes(&TargetFile, fresh, fieldBytes, &done);
    // A short write changed its first bytes only; a write-protected disk took
    // none of them; any other failed write may have changed any of them.
    uint16_t touched = IoResult == kShortWrite          ? done
                       : IoResult == kDosWriteProtected ? 0
                                                        : fieldBytes;
    if (!IoOk()) {
        NoteTargetFailure(EndStep::kWrite, IoFailure);
        RestoreTextField(saved, touched);
        if (TargetFieldDamaged)
            NoteFieldDamaged();
        ReleaseLock();
        FailOnTarget(MsgWriteFail);
    }
    ReleaseLock();
    CloseRecordFile(&TargetFile);
    if (!IoOk()) {
        NoteTargetFailure(EndStep::kClose, IoFailure);
        FailOnTarget(MsgCloseFail);
    }
}
