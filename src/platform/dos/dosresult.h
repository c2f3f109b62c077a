// The result rules of the DOS file calls, kept apart from the calls themselves
// so that the hosted tests can check them.
#pragma once

#include <stdint.h>

#include "platform/results.h"

inline constexpr uint16_t kNoCriticalError = 0xFFFF;

// The result of one int 21h call: 0 when the carry flag came back clear;
// 150 + n when the call failed because its critical error n was failed by the
// int 24h handler; otherwise the DOS error code in AX.
uint16_t DosCallResult(bool carry, uint16_t ax, uint16_t criticalError);

// True when DOS can take the zero-terminated path whole (at most 79
// characters); a longer one is refused, never cut.
bool DosPathFits(const char* path);
