// Files of fixed-size records, opened in the shared OpenMode. Every operation
// but the region lock and unlock leaves its result in IoResult.
#pragma once

#include <stdint.h>

#include "common/shortstr.h"
#include "platform/results.h"

struct RecordFile {
    uint16_t handle;
    uint16_t recordSize;
    bool isOpen;
    uint16_t moved; // the bytes the last read or write moved
};

// Opens the existing file at path in OpenMode; a file still open is closed first.
void OpenRecordFile(RecordFile* file, const ShortStr* path, uint16_t recordSize);
// One whole record at the current position; fewer bytes than a record is 100 or 101.
void ReadRecord(RecordFile* file, void* record);
// The current position := byte `at` of record n.
void SeekRecordByte(RecordFile* file, uint16_t n, uint16_t at);
// count bytes of a record at the current position; *done is how many went out
// (fewer than count is 101).
void WriteRecordBytes(RecordFile* file, const void* bytes, uint16_t count, uint16_t* done);
void CloseRecordFile(RecordFile* file);

// Lock results that callers tell apart: another holder has the region; the
// file system keeps no locks (DOS without file sharing support).
inline constexpr uint16_t kLockHeldByOther = kDosLockViolation;
inline constexpr uint16_t kLockingNotKept = kDosInvalidFunction;

// The DOS region lock over count records from record first. Returns 0 or the
// DOS error code; IoResult is left as it is.
uint16_t LockRecords(RecordFile* file, uint16_t first, uint16_t count);
uint16_t UnlockRecords(RecordFile* file, uint16_t first, uint16_t count);
