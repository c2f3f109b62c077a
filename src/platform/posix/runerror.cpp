#include <stdio.h>

#include "platform/machine.h"
#include "platform/posix/ending.h"
#include "platform/posix/linkaddress.h"

// Not inlined: the return address must be the caller's.
__attribute__((noinline)) void RunError(uint16_t code) {
    uintptr_t returnAddress = reinterpret_cast<uintptr_t>(__builtin_return_address(0));
    uint32_t where = static_cast<uint32_t>(returnAddress - ImageLoadBias() - ImageLinkStart());
    char report[64];
    snprintf(report, sizeof report, "Runtime error %03u at %04X:%04X.\n", code, where >> 16,
             where & 0xFFFF);
    EndProcess(FinishRun(static_cast<uint8_t>(code & 0xFF), report));
}
