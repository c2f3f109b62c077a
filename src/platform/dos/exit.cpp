// The end of every DOS program of the tree.

#include "platform/dos/runtime.h"
#include "platform/machine.h"

void (*DosEndNote)(uint8_t code);

void DosExit(uint8_t code) {
    // The note below, and the prompt after the program, where the user sees them.
    BringCursorIntoSight();
    if (DosEndNote != nullptr)
        DosEndNote(code);
    RestoreDosVectors();
    asm volatile("int $0x21" : : "a"(static_cast<uint16_t>(0x4C00 | code)) : "memory");
    __builtin_unreachable();
}

const RunEnd* DosRunEnd;

// The driver's record lives until the program ends: it is kept where it is.
void RecordRunEnd(const RunEnd* end) {
    DosRunEnd = end;
}

// DOS answers a request for help with the help screen itself.
bool VisitMachineHelp(void (*)(const uint8_t*, uint16_t)) {
    return false;
}
