// Carrying a constant of the program's initialised data from run to run by
// writing it back into the executable file it was loaded from.
#pragma once

#include <stdint.h>

#include "common/shortstr.h"

// The full path of the running executable, as DOS recorded it behind the
// environment block; empty when there is none.
ShortStr OwnExecutablePath();

// Writes the byteCount bytes at `constant` into the executable file at the place
// they were loaded from. Returns 0 or the result of the first failed operation.
uint16_t PersistConstant(const void* constant, uint16_t byteCount);
