// What the PC keeps of a run's end: the end the driver recorded
// (platform/machine.h), and the last failure on a file (files.h) as it stood
// then, the host's own error for it included.
#pragma once

#include <stdint.h>

#include "platform/machine.h"
#include "platform/pc/files.h"

// At the start of each DOS file operation: what the host kept of earlier calls,
// and any refusal of the PC's, forgotten.
void BeginFileOperation();
// The PC's own reason for the refusal the current operation ends with; taken
// once by the failure that keeps it.
void NoteRefusal(Refusal refusal);
Refusal TakeRefusal();

// Whether the driver recorded its end; the end, and the file failure then
// (nullptr for none).
bool EndRecorded();
const RunEnd& RecordedEnd();
const FileFailure* RecordedFailure();
