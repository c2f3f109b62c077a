// What the PC keeps of a run's end: the last file operation that failed, with
// the host's own error beside its DOS result, and the end the driver recorded
// (platform/machine.h) together with that failure as it stood then.
#pragma once

#include <stdint.h>

#include "platform/machine.h"
#include "platform/pc/host.h"

// Why the PC refused a file itself, where no host call failed.
enum class Refusal : uint8_t { kNone, kDirectory, kNotRegular, kReadOnly, kOwnImage };

struct FileFailure {
    uint16_t dosResult;
    uint32_t hostError; // 0 where the host gave none
    Refusal refusal;
};

// Around each DOS file operation whose failure the user may be told of: the
// begin forgets what the host kept of earlier calls, the end keeps a failure.
void BeginFileOperation();
uint16_t EndFileOperation(uint16_t result);
// The PC's own reason for the refusal the current operation ends with.
void NoteRefusal(Refusal refusal);

// Whether the driver recorded its end; the end and the file failure kept with it.
bool EndRecorded();
const RunEnd& RecordedEnd();
const FileFailure& RecordedFailure();
