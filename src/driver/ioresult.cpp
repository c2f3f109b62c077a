/*
 * Opens and closes files, leaving each outcome in the shared IoResult; IoOk has to collect it
 * before the next operation overwrites it.
 */
#include "driver/ioresult.h"

#include "platform/machine.h"

uint16_t IoResult;
uint16_t IoFailure;

bool IoOk() {
    bool ok = IoResult == 0;
    if (!ok)
        IoFailure = IoResult;
    IoResult = 0;
    return ok;
}

void ReopenFile(uint16_t* handle, bool* isOpen, const ShortStr* path, uint8_t mode) {
    if (*isOpen) {
        // The result of this close is dropped; the open below decides IoResult.
        DosClose(*handle);
        *isOpen = false;
    }
    char name[256];
    StrToAsciiz(path, name);
    uint16_t opened = 0;
    IoResult = DosOpen(name, mode, &opened);
    if (IoResult != 0)
        return;
    *handle = opened;
    *isOpen = true;
}

void CloseFile(uint16_t handle, bool* isOpen) {
    if (!*isOpen) {
        IoResult = kFileNotOpen;
        return;
    }
    IoResult = DosClose(handle);
    if (IoResult == 0)
        *isOpen = false;
}
