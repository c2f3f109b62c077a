// The run-time error stop: "Runtime error NNN at SSSS:OOOO." through DOS, then
// the error number as exit code. Standard output is not flushed first: the
// stop may come from inside its own device.

#include "platform/dos/filecalls.h"
#include "platform/dos/runtime.h"
#include "platform/machine.h"

namespace {

char HexDigit(uint16_t value) {
    value &= 0xF;
    return static_cast<char>(value < 10 ? '0' + value : 'A' + value - 10);
}

void PutHex(char* out, uint16_t value) {
    for (int i = 3; i >= 0; i--) {
        out[i] = HexDigit(value);
        value >>= 4;
    }
}

} // namespace

void RunError(uint16_t code) {
    // The return address names the place of the failed check in the caller.
    uint16_t offset =
        static_cast<uint16_t>(reinterpret_cast<uintptr_t>(__builtin_return_address(0)));
    uint16_t segment;
    asm("movw %%cs, %0" : "=r"(segment));

    char text[] = "Runtime error 000 at 0000:0000.\r\n";
    text[14] = static_cast<char>('0' + code / 100 % 10);
    text[15] = static_cast<char>('0' + code / 10 % 10);
    text[16] = static_cast<char>('0' + code % 10);
    PutHex(text + 21, segment);
    PutHex(text + 26, offset);
    BringCursorIntoSight();
    uint16_t written;
    Int21_40_Write(1, text, sizeof text - 1, &written);
    DosExit(static_cast<uint8_t>(code));
}
