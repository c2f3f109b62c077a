/*
 * Scans text for line ends and line starts, with Ctrl-Z as the end of the text. The line counter
 * relies on the backend's FindLineEnd; the two searches look at each byte themselves.
 */
#include "runtime/textscan.h"

#include "platform/machine.h"

uint16_t PortableFindLineEnd(const uint8_t* bytes, uint16_t count) {
    uint16_t at = 0;
    while (at < count && bytes[at] != kScanCR && bytes[at] != kScanLF && bytes[at] != kScanCtrlZ)
        at++;
    return at;
}

bool PortableCountLineStarts(const uint8_t* bytes, uint16_t count, bool atLineStart,
                             const uint8_t* notFirst, uint16_t* starts) {
    *starts = 0;
    uint16_t n = 0;
    uint32_t at = 0; // may pass count by one, which may be 65535
    if (!atLineStart) {
        at = FindLineEnd(bytes, count);
        if (at < count && bytes[at] == kScanCtrlZ)
            return false;
        // Steps past the line end, or to count + 1 where there is none, so the loop is skipped.
        at++;
    }
    // Each pass is at a line start: the line's end after it found, where the next starts.
    for (; at < count; at++) {
        if (bytes[at] == kScanCtrlZ)
            return false;
        if (!IsOneOfFour(bytes[at], notFirst))
            n++;
        // An LF behind a CR begins a line of its own: "a", CR, LF, "b" counts 3, or 2 with LF
        // among notFirst.
        if (bytes[at] == kScanCR || bytes[at] == kScanLF)
            continue;
        at += FindLineEnd(bytes + at, static_cast<uint16_t>(count - at));
        if (at < count && bytes[at] == kScanCtrlZ)
            return false;
    }
    *starts = n;
    return true;
}

// A result below count may also be a Ctrl-Z, so the byte there tells which was found.
uint16_t PortableFindCountedLineStart(const uint8_t* bytes, uint16_t count, bool atLineStart,
                                      const uint8_t* notFirst) {
    for (uint16_t at = 0; at < count; at++) {
        if (bytes[at] == kScanCtrlZ)
            return at;
        bool starts = at == 0 ? atLineStart : bytes[at - 1] == kScanCR || bytes[at - 1] == kScanLF;
        if (starts && !IsOneOfFour(bytes[at], notFirst))
            return at;
    }
    return count;
}
