#include "runtime/textscan.h"

#include "platform/machine.h"

uint16_t PortableFindLineEnd(const uint8_t* bytes, uint16_t count) {
    uint16_t at = 0;
    while (at < count && bytes[at] != kScanCR && bytes[at] != kScanLF && bytes[at] != kScanCtrlZ)
        at++;
    return at;
}

uint16_t PortablePassOverLines(const uint8_t* bytes, uint16_t count, uint16_t usable,
                               uint8_t* state, uint16_t* passed) {
    *passed = 0;
    uint16_t at = 0;
    while (at < count) {
        if (*state == kPassAfterCR) {
            if (bytes[at] == kScanLF)
                at++;
            *state = kPassAtLineStart;
            continue;
        }
        if (*state == kPassAtLineStart) {
            if (bytes[at] == kScanCtrlZ)
                return at;
            if (IsUsableLineStart(bytes[at])) {
                if (*passed == usable)
                    return at;
                (*passed)++;
            }
            *state = kPassInLine;
        }
        at = static_cast<uint16_t>(at + FindLineEnd(bytes + at, static_cast<uint16_t>(count - at)));
        if (at == count)
            break;
        if (bytes[at] == kScanCtrlZ) {
            *state = kPassAtLineStart;
            return at;
        }
        *state = bytes[at] == kScanCR ? kPassAfterCR : kPassAtLineStart;
        at++;
    }
    return at;
}
