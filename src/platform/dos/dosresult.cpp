/*
 * Reduces the outcome of a DOS call to one number, and checks a path's length before DOS is given
 * it.
 */
#include "platform/dos/dosresult.h"

#include "platform/config.h"

uint16_t DosCallResult(bool carry, uint16_t ax, uint16_t criticalError) {
    // Carry decides first: a critical error noted during a call that still succeeded does not
    // count.
    if (!carry)
        return 0;
    if (criticalError != kNoCriticalError)
        return static_cast<uint16_t>(kCriticalErrorBase + (criticalError & 0xFF));
    return ax;
}

bool DosPathFits(const char* path) {
    // The limit itself is included: with 79, a path of 79 characters has its zero at path[79] and
    // fits, while one of 80 does not. Nothing past that index is read.
    for (uint16_t n = 0; n <= kMaxDosPath; n++)
        if (path[n] == 0)
            return true;
    return false;
}
