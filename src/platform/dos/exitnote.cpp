// The line ROTLINE.EXE writes through DOS below its screen for an end the
// screen does not tell, or tells wrong: the index not stored, a view's lines
// that did not go out, a record another program holds (the screen says only
// that it could not be read), the critical error a disk answered with (a
// write-protected one), or a text field that may be damaged. Standard error, which the
// command line does not redirect.

#include "platform/dos/exitnote.h"

#include "endtexts.h"
#include "messages/decode.h"
#include "platform/dos/filecalls.h"
#include "platform/dos/runtime.h"
#include "platform/machine.h"

using namespace endtexts;

namespace {

__attribute__((noinline)) void PutBytes(const char* bytes, uint16_t length) {
    uint16_t written;
    Int21_40_Write(2, bytes, length, &written);
}

// A stored text by where it lies and its length, so that a note's parts are
// chosen first and put out once.
struct Text {
    const uint8_t* stored;
    uint8_t length;
};

template <unsigned N> constexpr Text TextOf(const StoredText<N>& text) {
    return Text{text.bytes, static_cast<uint8_t>(N)};
}

__attribute__((noinline)) void PutStored(Text text) {
    char plain[255];
    for (uint8_t i = 0; i < text.length; i++)
        plain[i] = static_cast<char>(text.stored[i]);
    DecodeText(reinterpret_cast<uint8_t*>(plain), text.length);
    PutBytes(plain, text.length);
}

void PutPlain(const char* text) {
    uint16_t length = 0;
    while (text[length] != 0)
        length++;
    PutBytes(text, length);
}

void PutNumber(uint16_t n) {
    char digits[6] = {};
    uint8_t at = sizeof digits - 1;
    do {
        digits[--at] = static_cast<char>('0' + n % 10);
        n = static_cast<uint16_t>(n / 10);
    } while (n != 0);
    PutPlain(digits + at);
}

struct Meaning {
    uint16_t result;
    Text text;
};

// What DOS's result means, for those that the ends told here come with.
constexpr Meaning kMeanings[] = {
    {kDosFileNotFound, TextOf(kFileNotFound)},
    {kDosPathNotFound, TextOf(kPathNotFound)},
    {kDosAccessDenied, TextOf(kAccessDenied)},
    {kDosInvalidFormat, TextOf(kNoPlace)},
    {kShortWrite, TextOf(kDiskFull)},
    {kDosWriteProtected, TextOf(kWriteProtected)},
    {0, TextOf(kDosError)},
};

void PutMeaning(uint16_t result) {
    const Meaning* meaning = kMeanings;
    while (meaning->result != result && meaning->result != 0)
        meaning++;
    PutStored(meaning->text);
    if (meaning->result == 0)
        PutNumber(result);
}

// The row below everything the screen drew, wrapped rows included: a note
// begun at the cursor would otherwise start on the end of a long row.
void MoveBelowScreen(const RunEnd& end) {
    VideoRegs regs = {0x0300, 0, 0, 0};
    CallVideoBios(&regs);
    uint8_t row = static_cast<uint8_t>(regs.dx >> 8);
    if (end.screenRows == kScreenNotWhole)
        return;
    for (uint16_t r = row; r < end.screenRows; r++)
        PutPlain(kOwnLineEnd);
}

// Each note is its lead, the file, a separator, DOS's result and a tail, as far
// as it has them.
void WriteEndNote(uint8_t) {
    const RunEnd* end = DosRunEnd;
    if (end == nullptr)
        return;
    Text lead = TextOf(kFieldLead), tail = {nullptr, 0};
    bool withPath = true, separated = true, withResult = true;
    if (end->cause == EndCause::kIndexNotStored) {
        lead = TextOf(kIndexNotStored);
        tail = TextOf(kSameLineNext);
        withPath = false;
    } else if (end->cause == EndCause::kOutputFailed) {
        lead = TextOf(kCannotWriteOutput); // its separator its own
        withPath = separated = false;
    } else if (end->cause == EndCause::kRecordLocked) {
        lead = TextOf(kCannotUpdate);
        tail = TextOf(kHeldByAnother);
        withResult = false;
    } else if (end->fieldDamaged) {
        tail = TextOf(kFieldMayBeDamaged);
        separated = withResult = false;
    } else if (end->cause == EndCause::kFileFailed && end->dosResult >= kCriticalErrorBase) {
        // The screen names the step; what the disk said is told here.
        lead = {nullptr, 0};
    } else {
        return;
    }
    MoveBelowScreen(*end);
    PutStored(TextOf(kProgramName));
    PutStored(lead);
    if (withPath)
        PutPlain(end->path);
    if (separated)
        PutPlain(": ");
    if (withResult)
        PutMeaning(end->dosResult);
    PutStored(tail);
    PutPlain(kOwnLineEnd);
}

} // namespace

void UseRotlineEndNote() {
    DosEndNote = WriteEndNote;
}
