#include <errno.h>
#include <stdio.h>
#include <unistd.h>

#include "platform/machine.h"
#include "platform/posix/ending.h"
#include "platform/posix/linkaddress.h"

// Not inlined: the return address must be the caller's.
__attribute__((noinline)) void RunError(uint16_t code) {
    uintptr_t returnAddress = reinterpret_cast<uintptr_t>(__builtin_return_address(0));
    uint32_t where = static_cast<uint32_t>(returnAddress - ImageLoadBias() - ImageLinkStart());
    FinishRun();
    char report[64];
    int length = snprintf(report, sizeof report, "Runtime error %03u at %04X:%04X.\n", code,
                          where >> 16, where & 0xFFFF);
    for (int done = 0; done < length;) {
        ssize_t n = write(1, report + done, static_cast<size_t>(length - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        done += static_cast<int>(n);
    }
    EndProcess(static_cast<uint8_t>(code & 0xFF));
}
