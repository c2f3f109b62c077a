#include "driver/textfile.h"

#include "driver/ioresult.h"
#include "platform/machine.h"

static constexpr uint8_t kCR = 0x0D;
static constexpr uint8_t kLF = 0x0A;
static constexpr uint8_t kCtrlZ = 0x1A;
// The UTF-8 byte-order mark that Notepad and others put before a text.
static constexpr uint8_t kByteOrderMark[3] = {0xEF, 0xBB, 0xBF};

void OpenTextFile(TextFile* file, const ShortStr* name) {
    ReopenFile(&file->handle, &file->isOpen, name, kOpenReadOnly);
    file->next = 0;
    file->end = 0;
    file->atFileStart = true;
}

// A byte-order mark at the very start of the file says how it is encoded and
// is no text of its own: passed over, it cannot make a comment or a blank line
// that follows it count as usable. Anywhere else the same bytes are text. The
// first block is read whole where the file has that much, so the mark is seen
// at once.
static void PassOverByteOrderMark(TextFile* file) {
    if (!file->atFileStart)
        return;
    file->atFileStart = false;
    if (file->end < sizeof kByteOrderMark)
        return;
    for (uint16_t i = 0; i < sizeof kByteOrderMark; i++)
        if (file->buffer[i] != kByteOrderMark[i])
            return;
    file->next = sizeof kByteOrderMark;
}

// Makes the next byte available, reading the following block where this one is
// used up. False at the end of the file or on a failure, which goes to *result.
static bool HaveByte(TextFile* file, uint16_t* result) {
    *result = 0;
    while (file->next >= file->end) {
        uint16_t done = 0;
        *result = DosRead(file->handle, file->buffer, kTextBlockSize, &done);
        file->next = 0;
        file->end = *result == 0 ? done : 0;
        if (file->end == 0)
            return false;
        PassOverByteOrderMark(file);
    }
    return true;
}

bool TextAtEnd(TextFile* file) {
    if (!file->isOpen)
        RunError(kFileNotOpen);
    uint16_t result = 0;
    if (!HaveByte(file, &result)) {
        if (result != 0)
            RunError(result);
        return true;
    }
    return file->buffer[file->next] == kCtrlZ;
}

void ReadTextLine(TextFile* file, ShortStr* line, uint8_t max) {
    StrClear(line);
    if (!file->isOpen) {
        IoResult = kFileNotOpen;
        return;
    }
    uint16_t result = 0;
    while (HaveByte(file, &result)) {
        // The line's bytes in this block, found first, then the first of them
        // that the line still has room for kept.
        const uint8_t* buffer = file->buffer;
        uint16_t start = file->next;
        uint16_t end = file->end;
        uint16_t at = static_cast<uint16_t>(
            start + FindLineEnd(buffer + start, static_cast<uint16_t>(end - start)));
        uint16_t span = static_cast<uint16_t>(at - start);
        uint16_t room = static_cast<uint16_t>(max - line->len);
        uint16_t take = span < room ? span : room;
        __builtin_memcpy(line->ch + line->len, buffer + start, take);
        line->len = static_cast<uint8_t>(line->len + take);
        file->next = at;
        if (at == end)
            continue;
        if (buffer[at] == kCtrlZ)
            return;
        // Where a CR ends the block, whether an LF follows is seen only in the
        // next one, which is read here, as part of this line. After an LF the
        // line is over: the next block is left to the end-of-data test.
        file->next++;
        if (buffer[at] == kCR && HaveByte(file, &result) && file->buffer[file->next] == kLF)
            file->next++;
        IoResult = result;
        return;
    }
    IoResult = result;
}

// The first bytes of the lines that IsSkippedLine skips: a line end (the line
// is empty), ";" and a blank.
static constexpr uint8_t kSkippedFirst[4] = {kCR, kLF, ';', ' '};

static bool IsSkippedFirst(uint8_t byte) {
    for (uint8_t skipped : kSkippedFirst)
        if (byte == skipped)
            return true;
    return false;
}

// Where a pass over lines stands: at the start of a line, inside one, or right
// after a CR, where an LF still belongs to that line's end.
enum : uint8_t { kAtLineStart, kInLine, kAfterCR };

// Passes over the lines in bytes[0..count) from where *state says the pass
// stands, one line at a time: the rest of the line it is in, then any number of
// skipped lines and at most `usable` others, each counted in *passed where it
// begins. Stops at the start of the next usable line beyond those, at a Ctrl-Z
// (the end of the data, taken as a line start) or at the end of the bytes.
// Returns the number of bytes passed.
static uint16_t PassLineByLine(const uint8_t* bytes, uint16_t count, uint16_t usable,
                               uint8_t* state, uint16_t* passed) {
    *passed = 0;
    uint16_t at = 0;
    while (at < count) {
        if (*state == kAfterCR) {
            if (bytes[at] == kLF)
                at++;
            *state = kAtLineStart;
            continue;
        }
        if (*state == kAtLineStart) {
            if (bytes[at] == kCtrlZ)
                return at;
            if (!IsSkippedFirst(bytes[at])) {
                if (*passed == usable)
                    return at;
                (*passed)++;
            }
            *state = kInLine;
        }
        at = static_cast<uint16_t>(at + FindLineEnd(bytes + at, static_cast<uint16_t>(count - at)));
        if (at == count)
            break;
        if (bytes[at] == kCtrlZ) {
            *state = kAtLineStart;
            return at;
        }
        *state = bytes[at] == kCR ? kAfterCR : kAtLineStart;
        at++;
    }
    return at;
}

static uint8_t StateAfter(uint8_t last) {
    return last == kCR ? kAfterCR : last == kLF ? kAtLineStart : kInLine;
}

// PassLineByLine, but nearly always the bytes hold no Ctrl-Z and fewer usable
// lines than may be passed: then they are only counted, in one call.
static uint16_t CountOrPassLines(const uint8_t* bytes, uint16_t count, uint16_t usable,
                                 uint8_t* state, uint16_t* passed) {
    uint16_t found = 0;
    if (CountLineStarts(bytes, count, *state != kInLine, kSkippedFirst, &found) &&
        found <= usable) {
        *passed = found;
        *state = StateAfter(bytes[count - 1]);
        return count;
    }
    return PassLineByLine(bytes, count, usable, state, passed);
}

static uint16_t PassOverLines(const uint8_t* bytes, uint16_t count, uint16_t usable, uint8_t* state,
                              uint16_t* passed) {
    *passed = 0;
    if (count == 0)
        return 0;
    if (usable != 0)
        return CountOrPassLines(bytes, count, usable, state, passed);
    // Where only skipped lines may be passed, as between lines read one by one,
    // the pass ends at the next usable line's start, or at a Ctrl-Z, found by
    // the machine; counting would end only at the block's end.
    uint16_t at = FindCountedLineStart(bytes, count, *state != kInLine, kSkippedFirst);
    *state = at < count ? static_cast<uint8_t>(kAtLineStart) : StateAfter(bytes[count - 1]);
    return at;
}

bool PassOverTextLines(TextFile* file, uint16_t usable, int16_t* counted) {
    if (!file->isOpen)
        return false;
    uint8_t state = kAtLineStart;
    bool moved = false;
    for (;;) {
        uint16_t passed = 0;
        uint16_t bytes =
            PassOverLines(file->buffer + file->next, static_cast<uint16_t>(file->end - file->next),
                          usable, &state, &passed);
        file->next = static_cast<uint16_t>(file->next + bytes);
        usable = static_cast<uint16_t>(usable - passed);
        *counted = static_cast<int16_t>(*counted + passed);
        moved = moved || bytes != 0;
        if (file->next < file->end)
            return moved;
        // The line passed over runs on into the next block: it is read here, as
        // reading the line would read it. A line start at a block's end is left
        // to the end-of-data test, whose read may fail.
        if (state == kAtLineStart)
            return moved;
        uint16_t result = 0;
        if (!HaveByte(file, &result)) {
            IoResult = result;
            return true;
        }
    }
}

void CloseTextFile(TextFile* file) {
    CloseFile(file->handle, &file->isOpen);
}
