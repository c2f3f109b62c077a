// Where in its executable file a constant of the running program was loaded
// from. One implementation per executable format; the build picks one.
#pragma once

#include <stdint.h>

#include "platform/results.h"

// handle is the executable file, open. Reads only what the format needs. On
// success *position is the file offset of the constant's first byte. Returns 0,
// the result of the first failed file operation, kShortRead for a short read,
// or kDosInvalidFormat for a file in which the constant has no place.
uint16_t LocateConstant(uint16_t handle, const void* constant, uint32_t* position);
