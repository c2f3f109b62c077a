// The DOS handle table of the emulated PC.
#pragma once

#include <stdint.h>

// Handles 0-4 (standard input, output, error, auxiliary, printer) open, the rest free.
void StartFiles();
// Every handle that names a host file closed, then as at start.
void CloseAllFiles();

#include "platform/machine.h"
#include "platform/pc/host.h"

// The last operation on a file of the host that failed, for the line that
// reports the run's end: the file as the program named it and as the host found
// it, the step (as the driver's steps are named, platform/machine.h), and the
// DOS result.

// Why the PC refused a file itself, where no host call failed.
enum class Refusal : uint8_t { kNone, kDirectory, kNotRegular, kReadOnly, kOwnImage };

struct FileFailure {
    EndStep operation;
    char name[256]; // the DOS path
    uint16_t result;
    uint32_t hostError; // the host's own error for it (HostTakeError), 0 for none
    Refusal refusal;
    // The host path of the file; for a failed open, what HostFindPath left:
    // empty, or where severalNames, the names that matched, each ended by a NUL.
    HostPath path;
    bool severalNames;
};
// nullptr where none failed.
const FileFailure* LastFileFailure();
// Whether a write went to a pipe whose reader had gone (it failed to DOS as a
// write fault).
bool WriteMetAGoneReader();
// The host's own error of the last write to standard output that failed or
// went out short, 0 for none: a full pipe that will not wait is no disk full.
uint32_t StandardOutputError();
// A region lock refused on an open file, kept as its failure; returns result.
uint16_t NoteLockFailure(uint16_t handle, uint16_t result);

// The full path of a host path as the host spells it, for a report. A host
// that can tell sets its way at its start; otherwise the path is as found.
using FullPathFinder = void (*)(const char* hostPath, HostPath* full);
void SetFullPathFinder(FullPathFinder finder);
void FindFullPath(const char* hostPath, HostPath* full);
