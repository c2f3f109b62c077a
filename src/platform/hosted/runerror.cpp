#include <stddef.h>

#include "platform/config.h"
#include "platform/hosted/finishrun.h"
#include "platform/hosted/numbers.h"
#include "platform/machine.h"
#include "platform/pc/host.h"

// Not inlined: the return address must be the caller's.
__attribute__((noinline)) void RunError(uint16_t code) {
    uint32_t where = HostCodeOffset(__builtin_return_address(0));
    char report[64];
    size_t length = 0;
    auto put = [&](const char* text) {
        while (*text != 0)
            report[length++] = *text++;
    };
    put("Runtime error ");
    length += FormatNumber(report + length, code, 10, 3);
    put(" at ");
    length += FormatNumber(report + length, where >> 16, 16, 4);
    put(":");
    length += FormatNumber(report + length, where & 0xFFFF, 16, 4);
    put(".");
    put(kOwnLineEnd);
    report[length] = 0;
    EndProcess(FinishRun(static_cast<uint8_t>(code & 0xFF), report));
}
