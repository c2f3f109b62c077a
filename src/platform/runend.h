// Why a run ended, as the driver records it before it halts: the machine says
// it to the user in its own words (its path spelling, its reasons), so that
// nothing below the seam has to read the screen back or parse the command line
// again. Part of the seam beside machine.h.
#pragma once

#include <stdint.h>

enum class EndCause : uint8_t {
    kDone,
    kFileFailed,      // a file operation failed: dosResult
    kVariableMissing, // name: the variable that names the target's directory
    kPathTooLong,     // the target's path is longer than the machine takes
    kRecordTooShort,  // number: the bytes the file holds; limit: the record's size
    kOldVersion,      // number: the record's version; limit: the lowest taken
    kRecordLocked,    // number: the milliseconds waited for another holder's lock
    kBadArgument,     // name: the argument refused
    kNoUsableLine,    // path: the list
    kIndexNotStored,  // dosResult: of storing the index into the program's file
};

enum class EndFile : uint8_t { kNone, kList, kTarget, kImage };

enum class EndStep : uint8_t { kNone, kFind, kOpen, kLock, kRead, kSeek, kWrite, kClose };

struct RunEnd {
    EndCause cause;
    EndFile file;
    EndStep step;
    uint16_t dosResult;
    uint16_t number, limit;
    char path[256]; // the file's DOS path as the driver named it, zero-terminated
    char name[256]; // the variable or the argument, zero-terminated
};

// Hands the record down; the machine keeps a copy, together with what it knows
// of the failing file operation (the host's own error), until the run ends.
// The last call before the halt counts.
void RecordRunEnd(const RunEnd* end);
