// The environment lookup of the seam, on the block DOS made for the program.

#include "platform/machine.h"

uint8_t FindEnvironmentValue(const uint8_t* key, uint8_t keyLength, uint8_t* value, uint8_t room) {
    uint16_t segment = PeekWord(PspSegment(), kPspEnvironmentSegment);
    uint16_t entry = 0;
    while (entry < kEnvironmentBlockMax && PeekByte(segment, entry) != 0) {
        uint16_t at = entry;
        uint8_t matched = 0;
        while (matched < keyLength && at < kEnvironmentBlockMax &&
               PeekByte(segment, at) == key[matched]) {
            matched++;
            at++;
        }
        if (matched == keyLength) {
            uint8_t length = 0;
            for (uint8_t c;
                 length < room && at < kEnvironmentBlockMax && (c = PeekByte(segment, at)) != 0;
                 at++)
                value[length++] = c;
            return length;
        }
        while (at < kEnvironmentBlockMax && PeekByte(segment, at) != 0)
            at++;
        entry = static_cast<uint16_t>(at + 1);
    }
    return 0;
}
