// Choosing this run's line from the list and advancing the stored index.
#pragma once

#include <stdint.h>

#include "common/shortstr.h"

// Each holds at most kLineMax characters.
extern ShortStr ListLine;
extern ShortStr FirstLine;
extern ShortStr SelectedLine;
extern int16_t UsableLineCount;
// What PersistConstant returned for the advanced index; 0 when it was stored.
extern uint16_t IndexStoreResult;

// Writes usable line RotationIndex of the list (the first one when the list is
// shorter) into the target record, then stores the next index.
void RotateLine();
// True for an empty line and for a line that begins with ";" or a blank.
bool IsSkippedLine(const ShortStr* line);
