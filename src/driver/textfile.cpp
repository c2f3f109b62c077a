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
        uint8_t c = file->buffer[file->next];
        if (c == kCtrlZ)
            return;
        file->next++;
        if (c == kCR) {
            if (HaveByte(file, &result) && file->buffer[file->next] == kLF)
                file->next++;
            IoResult = result;
            return;
        }
        if (line->len < max)
            StrAppendChar(line, c);
    }
    IoResult = result;
}

void CloseTextFile(TextFile* file) {
    if (!file->isOpen) {
        IoResult = kFileNotOpen;
        return;
    }
    IoResult = DosClose(file->handle);
    if (IoResult == 0)
        file->isOpen = false;
}
