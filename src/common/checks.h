// The run-time checks in force in the screen, message and self-update code:
// a value outside its range stops the run with 201, an arithmetic overflow with 215.
#pragma once

#include <stdint.h>

#include "platform/machine.h"

// A value stored into an 8-bit unsigned variable.
inline uint8_t CheckedByte(int32_t value) {
    if (value < 0 || value > 255)
        RunError(kRangeError);
    return static_cast<uint8_t>(value);
}
