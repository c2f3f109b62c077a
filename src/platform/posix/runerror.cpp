/*
 * Ends the run with a report of the error code and of where in the image the caller stood.
 */
#include <string.h>

#include "platform/machine.h"
#include "platform/posix/ending.h"
#include "platform/posix/linkaddress.h"
#include "platform/posix/numbers.h"

// Not inlined: the return address must be the caller's.
__attribute__((noinline)) void RunError(uint16_t code) {
    uintptr_t returnAddress = reinterpret_cast<uintptr_t>(__builtin_return_address(0));
    // Taking off the load bias and the link start makes the address an offset into the image, the
    // same wherever the system loaded it. Offset 0x12345 is reported as 0001:2345.
    uint32_t where = static_cast<uint32_t>(returnAddress - ImageLoadBias() - ImageLinkStart());
    char report[64];
    size_t length = 0;
    auto put = [&](const char* text) {
        memcpy(report + length, text, strlen(text));
        length += strlen(text);
    };
    put("Runtime error ");
    length += FormatNumber(report + length, code, 10, 3);
    put(" at ");
    length += FormatNumber(report + length, where >> 16, 16, 4);
    put(":");
    length += FormatNumber(report + length, where & 0xFFFF, 16, 4);
    put(".\n");
    report[length] = 0;
    // The report has the whole code, FinishRun just its low byte.
    EndProcess(FinishRun(static_cast<uint8_t>(code & 0xFF), report));
}
