// Where in its executable file a constant of the running program was loaded
// from. One implementation per executable format; the build picks one.
#pragma once

#include <stdint.h>

#include "platform/machine.h"
#include "platform/results.h"

// handle is the executable file, open. Reads only what the format needs. On
// success *position is the file offset of the constant's first byte. Returns 0,
// the result of the first failed file operation, kShortRead for a short read,
// or kDosInvalidFormat for a file in which the constant has no place.
uint16_t LocateConstant(uint16_t handle, const void* constant, uint32_t* position);

// The format steps' reads: exactly count bytes from the handle's position, or
// from position, else the failed operation's result or kShortRead.
inline uint16_t ReadExactly(uint16_t handle, uint8_t* buffer, uint16_t count) {
    uint16_t done = 0;
    uint16_t result = DosRead(handle, buffer, count, &done);
    if (result != 0)
        return result;
    return done == count ? 0 : kShortRead;
}

inline uint16_t ReadExactlyAt(uint16_t handle, uint32_t position, uint8_t* buffer, uint16_t count) {
    uint16_t result = DosSeek(handle, position);
    if (result != 0)
        return result;
    return ReadExactly(handle, buffer, count);
}
