// The text scanning of the seam with the 386's string instructions: REPNE SCASB
// finds a byte in one instruction, where a loop would take several a byte.
// ES equals DS and the direction flag is clear, as everywhere in the program.

#include "runtime/textscan.h"
#include "platform/machine.h"

namespace {

// The offset of the first `value` in bytes[0..count), or count.
uint16_t FindByte(const uint8_t* bytes, uint16_t count, uint8_t value) {
    if (count == 0)
        return 0;
    const uint8_t* p = bytes;
    uint32_t left = count;
    bool found;
    asm("repne scasb" : "=@ccz"(found), "+D"(p), "+c"(left) : "a"(value) : "memory");
    return found ? static_cast<uint16_t>(p - bytes - 1) : count;
}

} // namespace

uint16_t FindLineEnd(const uint8_t* bytes, uint16_t count) {
    // An LF ends or follows nearly every line, CR LF and LF alike, so it is
    // found first; then a CR only before it, and a rare Ctrl-Z only before that.
    uint16_t end = FindByte(bytes, count, kScanLF);
    end = FindByte(bytes, end, kScanCR);
    return FindByte(bytes, end, kScanCtrlZ);
}

// A line at a time, each end found by the string instructions above.
bool CountLineStarts(const uint8_t* bytes, uint16_t count, bool atLineStart,
                     const uint8_t* notFirst, uint16_t* starts) {
    return PortableCountLineStarts(bytes, count, atLineStart, notFirst, starts);
}

// A line at a time too: each line's first byte looked at, and where it starts
// a skipped line, its end found by the string instructions, so that a pass
// over comment lines costs what counting lines does.
uint16_t FindCountedLineStart(const uint8_t* bytes, uint16_t count, bool atLineStart,
                              const uint8_t* notFirst) {
    uint32_t at = 0; // may pass count by one, which may be 65535
    if (!atLineStart) {
        at = FindLineEnd(bytes, count);
        if (at < count && bytes[at] == kScanCtrlZ)
            return static_cast<uint16_t>(at);
        at++;
    }
    for (; at < count; at++) {
        uint8_t first = bytes[at];
        if (first == kScanCtrlZ || !IsOneOfFour(first, notFirst))
            return static_cast<uint16_t>(at);
        if (first == kScanCR || first == kScanLF)
            continue;
        at += FindLineEnd(bytes + at, static_cast<uint16_t>(count - at));
        if (at < count && bytes[at] == kScanCtrlZ)
            return static_cast<uint16_t>(at);
    }
    return count;
}
