// The end of every DOS program of the tree.

#include "platform/dos/runtime.h"
#include "platform/machine.h"

void DosExit(uint8_t code) {
    RestoreDosVectors();
    asm volatile("int $0x21" : : "a"(static_cast<uint16_t>(0x4C00 | code)) : "memory");
    __builtin_unreachable();
}

// The screen is all a DOS run says: it has no second stream, such as a cron
// job's mail, that would carry a line the screen's reader does not see.
void RecordRunEnd(const RunEnd*) {}
