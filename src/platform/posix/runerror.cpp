#include <errno.h>
#include <string.h>
#include <unistd.h>

#include "platform/machine.h"
#include "platform/posix/ending.h"
#include "platform/posix/linkaddress.h"
#include "platform/posix/numbers.h"

// Not inlined: the return address must be the caller's.
__attribute__((noinline)) void RunError(uint16_t code) {
    uintptr_t returnAddress = reinterpret_cast<uintptr_t>(__builtin_return_address(0));
    uint32_t where = static_cast<uint32_t>(returnAddress - ImageLoadBias() - ImageLinkStart());
    FinishRun();
    char report[64];
    int length = 0;
    auto put = [&](const char* text) {
        memcpy(report + length, text, strlen(text));
        length += static_cast<int>(strlen(text));
    };
    put("Runtime error ");
    length += static_cast<int>(FormatNumber(report + length, code, 10, 3));
    put(" at ");
    length += static_cast<int>(FormatNumber(report + length, where >> 16, 16, 4));
    put(":");
    length += static_cast<int>(FormatNumber(report + length, where & 0xFFFF, 16, 4));
    put(".\n");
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
