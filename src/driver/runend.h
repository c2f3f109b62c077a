// The driver's account of why the run ended, handed down to the machine when
// the run halts (platform/machine.h): what failed on which file, and how, and
// how much of which screen it drew. Only these verbs write it.
#pragma once

#include <stdint.h>

#include "common/shortstr.h"
#include "platform/machine.h"

// The account starts over with cause and file, and the file's path or name.
void NoteEnd(EndCause cause, EndFile file, const ShortStr* path);
// A failed file operation: its step and the DOS result it ended with.
void NoteFileFailure(EndFile file, EndStep step, uint16_t dosResult, const ShortStr* path);
// The cause narrowed to what was found, and what is taken: a length, a size,
// a version, a wait. The file, its path and the failed step stay.
void NoteEndFound(EndCause cause, uint32_t number, uint16_t limit);
// The variable or argument the end concerns.
void NoteEndName(const ShortStr* name);
// The target's text field could not be put back as it was.
void NoteFieldDamaged();
// The DOS result the end came with, where no file operation of the driver's own failed.
void NoteEndResult(uint16_t dosResult);
// The account handed down, with the rows that the screen the run ends on takes
// from the top (kScreenNotWhole, or 0 where it drew none).
void HandEndDown(uint16_t rows);
