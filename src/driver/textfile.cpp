#include "driver/textfile.h"

#include "driver/ioresult.h"
#include "platform/machine.h"

static constexpr uint8_t kCR = 0x0D;
static constexpr uint8_t kLF = 0x0A;
static constexpr uint8_t kCtrlZ = 0x1A;

void OpenTextFile(TextFile* file, const ShortStr* name) {
    ReopenFile(&file->handle, &file->isOpen, name, kOpenReadOnly);
    file->next = 0;
    file->end = 0;
}

static uint32_t WordAt(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
           static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}

// Whether one of the four bytes of w is a CR or a Ctrl-Z: a byte of w ^ pattern
// is zero exactly there, and (v - 01010101h) & ~v & 80808080h is not zero
// exactly when some byte of v is.
static bool HasLineEnd(uint32_t w) {
    uint32_t cr = w ^ 0x0D0D0D0Du;
    uint32_t ctrlZ = w ^ 0x1A1A1A1Au;
    return (((cr - 0x01010101u) & ~cr) | ((ctrlZ - 0x01010101u) & ~ctrlZ)) & 0x80808080u;
}

// Makes the next byte available, reading the following block where this one is
// used up. False at the end of the file or on a failure, which goes to *result.
static bool HaveByte(TextFile* file, uint16_t* result) {
    *result = 0;
    if (file->next < file->end)
        return true;
    uint16_t done = 0;
    *result = DosRead(file->handle, file->buffer, kTextBlockSize, &done);
    file->next = 0;
    file->end = *result == 0 ? done : 0;
    return file->end != 0;
}

bool TextAtEnd(TextFile* file) {
    if (!file->isOpen)
        RunError(kFileNotOpen);
    uint16_t result = 0;
    if (!HaveByte(file, &result)) {
        if (result != 0)
            RunError(result);
        return true;
    }
    return file->buffer[file->next] == kCtrlZ;
}

void ReadTextLine(TextFile* file, ShortStr* line, uint8_t max) {
    StrClear(line);
    if (!file->isOpen) {
        IoResult = kFileNotOpen;
        return;
    }
    uint16_t result = 0;
    while (HaveByte(file, &result)) {
        // The line's bytes in this block, found first, then the first of them
        // that the line still has room for kept.
        const uint8_t* buffer = file->buffer;
        uint16_t start = file->next;
        uint16_t at = start;
        uint16_t end = file->end;
        while (end - at >= 4 && !HasLineEnd(WordAt(buffer + at)))
            at = static_cast<uint16_t>(at + 4);
        while (at < end && buffer[at] != kCR && buffer[at] != kCtrlZ)
            at++;
        uint16_t span = static_cast<uint16_t>(at - start);
        uint16_t room = static_cast<uint16_t>(max - line->len);
        uint16_t take = span < room ? span : room;
        for (uint16_t i = 0; i < take; i++)
            line->ch[line->len + i] = buffer[start + i];
        line->len = static_cast<uint8_t>(line->len + take);
        file->next = at;
        if (at == end)
            continue;
        if (buffer[at] == kCtrlZ)
            return;
        file->next++;
        if (HaveByte(file, &result) && file->buffer[file->next] == kLF)
            file->next++;
        IoResult = result;
        return;
    }
    IoResult = result;
}

void CloseTextFile(TextFile* file) {
    CloseFile(file->handle, &file->isOpen);
}
