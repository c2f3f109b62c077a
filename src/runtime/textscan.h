// Portable forms of the machine's text scanning (platform/machine.h), in plain
// C++: what a backend without faster means defines those services with, and
// what the faster forms are checked against.
#pragma once

#include <stdint.h>

inline constexpr uint8_t kScanCR = 0x0D;
inline constexpr uint8_t kScanLF = 0x0A;
inline constexpr uint8_t kScanCtrlZ = 0x1A;

// FindLineEnd a byte at a time.
uint16_t PortableFindLineEnd(const uint8_t* bytes, uint16_t count);
// PassOverLines a line at a time, each line's end found by the backend's own
// FindLineEnd.
uint16_t PortablePassOverLines(const uint8_t* bytes, uint16_t count, uint16_t usable,
                               uint8_t* state, uint16_t* passed);
// Whether a line that begins with `first` counts when the list is rotated: a
// line end first is an empty line.
inline bool IsUsableLineStart(uint8_t first) {
    return first != kScanCR && first != kScanLF && first != ';' && first != ' ';
}
