// The program driver: one run, from start-up to one of its fixed ends.
#pragma once

#include <stdint.h>

// The index of the usable list line to use; its initial value lives in the
// executable image and is written back there after each run.
extern int16_t RotationIndex;

// Called by the backend once its run-time start-up is done (globals zeroed,
// standard output bound to DOS). Never returns.
[[noreturn]] void RotlineMain();
