// The driver's record of why the run ended, handed down to the machine when
// the run halts (platform/machine.h): what failed on which file, and how.
#pragma once

#include <stdint.h>

#include "common/shortstr.h"
#include "platform/machine.h"

extern RunEnd RunEndRecord;

// The record starts over with cause and file, and the file's path or name.
void NoteEnd(EndCause cause, EndFile file, const ShortStr* path);
// A failed file operation: its step and the DOS result it ended with.
void NoteFileFailure(EndFile file, EndStep step, uint16_t dosResult, const ShortStr* path);
// The variable or argument the end concerns.
void NoteEndName(const ShortStr* name);
