// The line ROTLINE.EXE writes through DOS below its screen for an end the
// screen does not tell: the index not stored, or a text field that may be
// damaged. Standard error, which the command line does not redirect.

#include "platform/dos/exitnote.h"

#include "common/hiddentext.h"

#include "platform/dos/filecalls.h"
#include "platform/dos/runtime.h"
#include "platform/machine.h"

namespace {

constexpr auto kIndexNotStored =
    Hide("rotline: the line was written, but its position in the list could not be stored: ");
constexpr auto kSameLineNext = Hide("; the next run writes the same line again\r\n");
constexpr auto kDosError = Hide("DOS error ");
constexpr auto kFieldLead = Hide("rotline: the text field of ");
constexpr auto kFieldTail = Hide(" may be damaged\r\n");

__attribute__((noinline)) void PutBytes(const char* bytes, uint16_t length, bool hidden) {
    char text[128];
    while (length > 0) {
        uint16_t part = length < sizeof text ? length : sizeof text;
        for (uint16_t i = 0; i < part; i++)
            text[i] = hidden ? Revealed(bytes[i]) : bytes[i];
        uint16_t written;
        Int21_40_Write(2, text, part, &written);
        bytes += part;
        length = static_cast<uint16_t>(length - part);
    }
}

template <unsigned N> void PutHidden(const HiddenText<N>& text) {
    PutBytes(text.bytes, sizeof text.bytes, true);
}

constexpr auto kFileNotFound = Hide("file not found");
constexpr auto kPathNotFound = Hide("path not found");
constexpr auto kAccessDenied = Hide("access denied");
constexpr auto kNoPlace = Hide("no place for the position in this file");
constexpr auto kDiskFull = Hide("the disk is full");
constexpr auto kWriteProtected = Hide("the disk is write-protected");

// What DOS's result means, for those that storing the index ends with.
void PutMeaning(uint16_t result) {
    switch (result) {
    case kDosFileNotFound:
        return PutHidden(kFileNotFound);
    case kDosPathNotFound:
        return PutHidden(kPathNotFound);
    case kDosAccessDenied:
        return PutHidden(kAccessDenied);
    case kDosInvalidFormat:
        return PutHidden(kNoPlace);
    case kShortWrite:
        return PutHidden(kDiskFull);
    case kDosWriteProtected:
        return PutHidden(kWriteProtected);
    }
    PutHidden(kDosError);
    char digits[5];
    uint16_t length = 0;
    for (uint16_t rest = result; length == 0 || rest > 0; rest = static_cast<uint16_t>(rest / 10))
        digits[length++] = static_cast<char>('0' + rest % 10);
    for (uint16_t i = 0; i < length / 2; i++) {
        char c = digits[i];
        digits[i] = digits[length - 1 - i];
        digits[length - 1 - i] = c;
    }
    PutBytes(digits, length, false);
}

void WriteEndNote(uint8_t) {
    const RunEnd* end = DosRunEnd;
    if (end == nullptr)
        return;
    if (end->cause == EndCause::kIndexNotStored) {
        PutHidden(kIndexNotStored);
        PutMeaning(end->dosResult);
        PutHidden(kSameLineNext);
    } else if (end->fieldDamaged) {
        PutHidden(kFieldLead);
        uint16_t length = 0;
        while (end->path[length] != 0)
            length++;
        PutBytes(end->path, length, false);
        PutHidden(kFieldTail);
    }
}

} // namespace

void UseRotlineEndNote() {
    DosEndNote = WriteEndNote;
}
