// Probe: writes the path DOS recorded behind the environment to PATH.TXT.
#include "platform/dos/runtime.h"
#include "platform/machine.h"
#include "toolkit.h"
void ProgramMain() {
    uint16_t env = PeekWord(PspSegment(), 0x2C);
    uint16_t i = 0;
    while (!(PeekByte(env, i) == 0 && PeekByte(env, i + 1) == 0)) i++;
    i += 4;
    char text[130]; uint8_t n = 0;
    while (n < 128 && PeekByte(env, i + n) != 0) { text[n] = PeekByte(env, i + n); n++; }
    text[n] = 0;
    WriteTextFile("PATH.TXT", text);
    DosExit(7);
}
