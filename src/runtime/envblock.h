// The walk of a DOS environment block through the seam: NAME=value strings,
// each ended by a zero byte, then an empty one closing the list, all within
// kEnvironmentBlockMax bytes. Shared by the core's lookup of its own path and
// the DOS backend's lookup of a variable.
#pragma once

#include <stdint.h>

#include "platform/machine.h"

// The segment of the program's environment block, as its PSP names it.
inline uint16_t ProgramEnvironmentSegment() {
    return PeekWord(PspSegment(), kPspEnvironmentSegment);
}

// The offset of the zero byte that ends the string at offset `at`, or
// kEnvironmentBlockMax where the block ends first.
inline uint16_t EnvironmentStringEnd(uint16_t segment, uint16_t at) {
    while (at < kEnvironmentBlockMax && PeekByte(segment, at) != 0)
        at++;
    return at;
}

// The first string of the list that begins with the keyLength bytes at key (a
// name and "="), compared exactly: *value is the offset of the rest of it, and
// *end that of its end (EnvironmentStringEnd). False where there is none.
inline bool FindEnvironmentString(uint16_t segment, const uint8_t* key, uint8_t keyLength,
                                  uint16_t* value, uint16_t* end) {
    for (uint16_t entry = 0; entry < kEnvironmentBlockMax && PeekByte(segment, entry) != 0;) {
        uint16_t stop = EnvironmentStringEnd(segment, entry);
        uint8_t matched = 0;
        while (matched < keyLength && entry + matched < stop &&
               PeekByte(segment, static_cast<uint16_t>(entry + matched)) == key[matched])
            matched++;
        if (matched == keyLength) {
            *value = static_cast<uint16_t>(entry + keyLength);
            *end = stop;
            return true;
        }
        if (stop >= kEnvironmentBlockMax)
            break;
        entry = static_cast<uint16_t>(stop + 1);
    }
    return false;
}
