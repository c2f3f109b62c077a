// The list's text file: read only, in blocks of the build's size (128 bytes on
// DOS, platform/config.h), into a buffer of that size. A line ends at a CR or
// an LF, and an LF right after a CR belongs to that CR's line end: CR LF, CR
// and LF each end one line, whoever wrote the file. The data end at the end of
// the file or at the first Ctrl-Z, whichever comes first. A UTF-8 byte-order
// mark at the very start of the file is passed over, part of no line.
#pragma once

#include <stdint.h>

#include "common/shortstr.h"
#include "platform/config.h"

struct TextFile {
    uint16_t handle;
    bool isOpen;
    uint16_t next;    // the first unread byte of buffer
    uint16_t end;     // the bytes of buffer that the last read filled
    bool atFileStart; // no block read yet: a byte-order mark may begin the first
    uint8_t buffer[kTextBlockSize];
};

// Opens the existing file `name` for reading only (mode 0), whatever OpenMode
// holds. The result is left in IoResult.
void OpenTextFile(TextFile* file, const ShortStr* name);
// True when no data are left. Reads ahead where the block is used up; a DOS
// failure there stops the run with that code as its run-time error.
bool TextAtEnd(TextFile* file);
// Reads one line into line, keeping its first `max` characters and passing
// over the rest of it. The result is left in IoResult.
void ReadTextLine(TextFile* file, ShortStr* line, uint8_t max);
// At the start of a line: passes over any number of skipped lines
// (IsSkippedLine) and at most `usable` others, adding those to *counted, and
// stops at the start of the next usable line, at the end of the data, or at a
// line start where the block at hand is used up: the next block is left to the
// end-of-data test, as reading line by line would leave it. It reads the next
// block only where a line passed over runs on into it, and leaves the result of
// that read in IoResult. True when it passed anything.
bool PassOverTextLines(TextFile* file, uint16_t usable, int16_t* counted);
void CloseTextFile(TextFile* file);
