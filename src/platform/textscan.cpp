#include "platform/textscan.h"

#include "platform/machine.h"

uint16_t PortableFindLineEnd(const uint8_t* bytes, uint16_t count) {
    uint16_t at = 0;
    while (at < count && bytes[at] != kScanCR && bytes[at] != kScanCtrlZ)
        at++;
    return at;
}

uint16_t PortablePassOverLines(const uint8_t* bytes, uint16_t count, uint16_t usable,
                               uint16_t* passed) {
    *passed = 0;
    uint16_t at = 0;
    while (at < count) {
        bool counts = IsUsableLineStart(bytes[at]);
        if (counts && *passed == usable)
            break;
        uint16_t end =
            static_cast<uint16_t>(at + FindLineEnd(bytes + at, static_cast<uint16_t>(count - at)));
        // A Ctrl-Z ends the data, and a CR in the last byte may yet be followed by an LF.
        if (end + 1 >= count || bytes[end] != kScanCR)
            break;
        at = static_cast<uint16_t>(end + 1);
        if (bytes[at] == kScanLF)
            at++;
        if (counts)
            (*passed)++;
    }
    return at;
}
