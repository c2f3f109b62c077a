#include "driver/textfile.h"

#include "driver/ioresult.h"
#include "platform/machine.h"

static constexpr uint8_t kCR = 0x0D;
static constexpr uint8_t kLF = 0x0A;
static constexpr uint8_t kCtrlZ = 0x1A;

void OpenTextFile(TextFile* file, const ShortStr* name) {
    ReopenFile(&file->handle, &file->isOpen, name, kOpenReadOnly);
    file->next = 0;
    file->end = 0;
}

// Makes the next byte available, reading the following block where this one is
// used up. False at the end of the file or on a failure, which goes to *result.
static bool HaveByte(TextFile* file, uint16_t* result) {
    *result = 0;
    if (file->next < file->end)
        return true;
    uint16_t done = 0;
    *result = DosRead(file->handle, file->buffer, kTextBlockSize, &done);
    file->next = 0;
    file->end = *result == 0 ? done : 0;
    return file->end != 0;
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
        for (uint16_t i = 0; i < take; i++)
            line->ch[line->len + i] = buffer[start + i];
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

// Passes on over the blocks that follow where the machine holds them already:
// where they are, as though read one after another, the block the pass stops
// in then copied in as its read would have brought it. None of those reads can
// fail, so the pass goes on over a block's end where a line starts too: the
// test for the end of the data would read on there, and the next pass go on
// alike. False where the machine holds none.
static bool PassOverHeldBlocks(TextFile* file, uint16_t* usable, int16_t* counted, uint8_t* state) {
    if (!kMachineHoldsReads)
        return false;
    const uint8_t* held = nullptr;
    uint16_t reads = PeekHeldReads(file->handle, kTextBlockSize, &held);
    if (reads == 0)
        return false;
    uint16_t count = static_cast<uint16_t>(reads * kTextBlockSize);
    uint16_t passed = 0;
    uint16_t at = PassOverLines(held, count, *usable, state, &passed);
    *usable = static_cast<uint16_t>(*usable - passed);
    *counted = static_cast<int16_t>(*counted + passed);
    uint16_t blocks = at < count ? static_cast<uint16_t>(at / kTextBlockSize + 1) : reads;
    uint16_t last = static_cast<uint16_t>((blocks - 1) * kTextBlockSize);
    for (uint16_t i = 0; i < kTextBlockSize; i++)
        file->buffer[i] = held[last + i];
    TakeHeldReads(file->handle, kTextBlockSize, blocks);
    file->next = static_cast<uint16_t>(at - last);
    file->end = kTextBlockSize;
    return true;
}

bool PassOverTextLines(TextFile* file, uint16_t usable, int16_t* counted) {
    if (!file->isOpen)
        return false;
    uint8_t state = kPassAtLineStart;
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
        if (PassOverHeldBlocks(file, &usable, counted, &state)) {
            moved = true;
            continue;
        }
        // The line passed over runs on into the next block: it is read here, as
        // reading the line would read it. A line start at a block's end is left
        // to the end-of-data test, whose read may fail.
        if (state == kPassAtLineStart)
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
