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

// Given a usable line read out of the list, and its number (the first is 1),
// returns the number of the next usable line to read out, or 0 to stop.
typedef int32_t (*UsableLineVisitor)(int32_t number, const ShortStr* line);

// Reads the list through, handing visit the usable lines it asks for: the
// first, then the one it names each time. The usable lines before a named one
// are only counted. Returns the usable lines counted; a list that cannot be
// read, and one without a usable line, end the run as they end a run.
int32_t VisitUsableLines(UsableLineVisitor visit);
// The visitor that keeps the first usable line in FirstLine and line
// RotationIndex in SelectedLine, then stops.
int32_t KeepSelectedLine(int32_t number, const ShortStr* line);
// Walks the list with visit (KeepSelectedLine or one that calls it) for the
// line a run writes: line RotationIndex in SelectedLine, or, where the list is
// shorter, the first, with RotationIndex then 1. True in that second case.
bool SelectRunLine(UsableLineVisitor visit);

// Writes usable line RotationIndex of the list (the first one when the list is
// shorter) into the target record, then stores the next index.
void RotateLine();
// True for an empty line and for a line that begins with ";" or a blank.
bool IsSkippedLine(const ShortStr* line);
