// The environment lookup of the seam, on the block DOS made for the program.

#include "platform/machine.h"
#include "runtime/envblock.h"

uint32_t FindEnvironmentValue(const uint8_t* key, uint8_t keyLength, uint8_t* value, uint8_t room) {
    uint16_t segment = ProgramEnvironmentSegment();
    uint16_t at = 0, end = 0;
    if (!FindEnvironmentString(segment, key, keyLength, &at, &end))
        return 0;
    for (uint16_t i = at; i < end && i - at < room; i++)
        value[i - at] = PeekByte(segment, i);
    return static_cast<uint16_t>(end - at);
}
