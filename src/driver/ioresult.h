// The pending result of the last file operation of the driver's file layer.
#pragma once

#include <stdint.h>

#include "common/shortstr.h"
#include "platform/results.h"

// 0, a DOS error code, or one of the run-time's own (kShortRead, kShortWrite,
// kFileNotOpen). Each file operation sets it; IoOk reads it and clears it.
extern uint16_t IoResult;

// The last result other than 0 that IoOk took: what the failure it saw was.
extern uint16_t IoFailure;

// True exactly when the pending result was 0; the result is 0 afterwards.
bool IoOk();

// Opens the existing file at path with mode into *handle. A file still open is
// closed first, as a reopen does, so no handle is left behind. The result goes
// to IoResult; *isOpen tells whether the file is open afterwards.
void ReopenFile(uint16_t* handle, bool* isOpen, const ShortStr* path, uint8_t mode);
// Closes an open file; one that is not open gives kFileNotOpen. The result goes
// to IoResult; the file counts as closed only when DOS closed it.
void CloseFile(uint16_t handle, bool* isOpen);
