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
// CountLineStarts a line at a time, each line's end found by the backend's own
// FindLineEnd.
bool PortableCountLineStarts(const uint8_t* bytes, uint16_t count, bool atLineStart,
                             const uint8_t* notFirst, uint16_t* starts);
// FindCountedLineStart a byte at a time.
uint16_t PortableFindCountedLineStart(const uint8_t* bytes, uint16_t count, bool atLineStart,
                                      const uint8_t* notFirst);
// Whether byte is one of the four at notFirst.
inline bool IsOneOfFour(uint8_t byte, const uint8_t* notFirst) {
    return byte == notFirst[0] || byte == notFirst[1] || byte == notFirst[2] || byte == notFirst[3];
}
