// Writing the chosen line into the text field of the target file's first record.
#pragma once

#include <stdint.h>

#include "common/shortstr.h"
#include "driver/recordfile.h"

inline constexpr uint16_t kTargetRecordSize = 6331;
inline constexpr uint16_t kLowestRecordVersion = 512;

// Record 0 of the target file as far as the program reads it.
struct TargetRecordRec {
    uint8_t version[2]; // little-endian
    uint8_t before[1295];
    uint8_t textLength;
    uint8_t text[60];
    uint8_t after[4973];
};
static_assert(sizeof(TargetRecordRec) == kTargetRecordSize, "the record is 6331 bytes");

// Where the text field begins in the record: its length byte, then its characters.
inline constexpr uint16_t kTextFieldOffset = 1297;

extern TargetRecordRec TargetRecord;
extern ShortStr TargetPath;
extern RecordFile TargetFile;

// True once a write of the text field failed and putting its old bytes back
// failed as well: the field may hold part of the new line.
extern bool TargetFieldDamaged;

// Cleans the line and stores it into the text field of record 0 under a region
// lock: only the length byte and the new characters are written, and where that
// write fails, the bytes it may have changed are put back before the lock goes.
// Returns only after the record is written and the file closed.
void UpdateTargetRecord(ShortStr line);
// In place: the first 60 characters, trailing blanks removed, then every
// character 00h..1Fh replaced by "*".
void CleanLine(ShortStr* line);
// Returns when the record's version is at least 512; otherwise releases the
// lock and ends the run through FatalError.
void CheckRecordVersion();
