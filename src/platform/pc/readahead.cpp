#include "platform/pc/readahead.h"

#include "platform/pc/locks.h"

namespace {

struct ReadAhead {
    bool on;
    uint16_t next; // the first byte of bytes not handed out yet
    uint16_t end;
};

ReadAhead Ahead[kHandleCount];
// Apart from the rest, so that only the blocks of files read are ever touched.
uint8_t AheadBytes[kHandleCount][kReadAheadSize];

// The host's position moved by `by` bytes from where it is.
uint16_t MoveHostPosition(OpenFile* f, int64_t by) {
    uint64_t position = 0;
    uint16_t result = HostSeek(f->file, by, true, &position);
    if (result == 0)
        f->position = position;
    return result;
}

// The host's position set back to the first byte not handed out, and the block emptied.
uint16_t GiveBack(OpenFile* f, ReadAhead* a) {
    uint16_t left = static_cast<uint16_t>(a->end - a->next);
    if (left > 0) {
        uint16_t result = MoveHostPosition(f, -int64_t{left});
        if (result != 0)
            return result;
    }
    a->next = a->end = 0;
    return 0;
}

// Fills the block from the host's position, after the bytes handed out.
uint16_t FillReadAhead(OpenFile* f, ReadAhead* a, uint8_t* bytes, uint16_t count) {
    uint16_t result = GiveBack(f, a);
    if (result != 0)
        return result;
    uint16_t room = kReadAheadSize;
    uint64_t first = 0;
    if (FindLockedByte(*f, f->position, kReadAheadSize, &first)) {
        uint64_t before = first > f->position ? first - f->position : 0;
        if (before < count) {
            ForgetRefusedRegion(f, f->position, count);
            return kDosLockViolation;
        }
        room = static_cast<uint16_t>(before);
    }
    while (a->end < room) {
        uint32_t n = 0;
        result = HostRead(f->file, bytes + a->end, room - a->end, &n);
        // A host that enforces locks itself fails a read that reaches into
        // locked bytes, even partly: the bytes asked for may still be free.
        if (result == kDosLockViolation && a->end >= count)
            break;
        if (result == kDosLockViolation && room > count) {
            room = count;
            continue;
        }
        if (result != 0) {
            if (a->end > 0 && MoveHostPosition(f, -int64_t{a->end}) == 0)
                a->end = 0;
            return result;
        }
        if (n == 0)
            break;
        a->end = static_cast<uint16_t>(a->end + n);
        f->position += n;
    }
    return 0;
}

} // namespace

void StartReadAhead(uint16_t handle, bool on) {
    Ahead[handle] = {on, 0, 0};
}

void EmptyReadAhead(uint16_t handle) {
    Ahead[handle].next = Ahead[handle].end = 0;
}

bool ReadsThroughBlock(uint16_t handle, uint16_t count) {
    return Ahead[handle].on && count < kReadAheadSize;
}

uint16_t ReadThroughBlock(uint16_t handle, OpenFile* f, uint8_t* buffer, uint16_t count,
                          uint16_t* done) {
    ReadAhead* a = &Ahead[handle];
    uint8_t* bytes = AheadBytes[handle];
    if (a->end - a->next < count) {
        uint16_t result = FillReadAhead(f, a, bytes, count);
        if (result != 0)
            return result;
    }
    uint16_t n = static_cast<uint16_t>(a->end - a->next < count ? a->end - a->next : count);
    __builtin_memcpy(buffer, bytes + a->next, n);
    a->next = static_cast<uint16_t>(a->next + n);
    *done = n;
    return 0;
}

uint16_t GiveBackReadAhead(uint16_t handle, OpenFile* f) {
    return Ahead[handle].on ? GiveBack(f, &Ahead[handle]) : 0;
}
