// PROBE.EXE test: one check of the DOS backend's own machinery, run under
// DOSBox where the host cannot run it. Ends with exit code 0 when the check
// holds, and with the number of the failed step otherwise.
//   BREAK     raises int 23h as DOS does on Ctrl-C: the handler ends the
//             program at once with exit code 255
//   CRITICAL  raises int 24h as DOS does on a critical error (error 2 in DI's
//             low byte, garbage above): the handler answers "fail" (AL = 3),
//             notes the number, and keeps every other register
//   FAR       far stores, loads, block moves and cell runs wrap within their
//             segment
//   TONE      the speaker gate on with the tone, off after it; the first delay
//             (which times the delay loop) and a second one both wait and end

#include "platform/dos/dosresult.h"
#include "platform/dos/runtime.h"
#include "platform/machine.h"
#include "toolkit.h"

namespace {

uint8_t SpeakerGate() {
    uint8_t value;
    asm volatile("inb $0x61, %0" : "=a"(value));
    return value & 0x03;
}

uint8_t Critical() {
    DosCriticalError = kNoCriticalError;
    uint16_t ax = 0x3800; // device error, fail allowed
    uint16_t bx = 0x1111, cx = 0x2222, dx = 0x3333, di = 0x0C02;
    asm volatile("pushl %%ebp\n\t"
                 "int $0x24\n\t"
                 "popl %%ebp"
                 : "+a"(ax), "+b"(bx), "+c"(cx), "+d"(dx), "+D"(di)
                 :
                 : "si", "memory", "cc");
    if ((ax & 0xFF) != 3)
        return 1;
    if (DosCriticalError != 2)
        return 2;
    if (bx != 0x1111 || cx != 0x2222 || dx != 0x3333 || di != 0x0C02)
        return 3;
    if (DosCallResult(true, 83, DosCriticalError) != 152)
        return 4;
    return 0;
}

uint8_t Far() {
    // 64 KiB of DOS memory above the program, which asked for no more than it needs.
    uint16_t segment = 0;
    bool carry;
    asm volatile("int $0x21"
                 : "=@ccc"(carry), "=a"(segment)
                 : "a"(static_cast<uint16_t>(0x4800)), "b"(static_cast<uint16_t>(0x1000))
                 : "memory");
    if (carry)
        return 1;
    PokeWord(segment, 0xFFFF, 0xBBAA);
    if (PeekByte(segment, 0xFFFF) != 0xAA || PeekByte(segment, 0) != 0xBB)
        return 2;
    if (PeekWord(segment, 0xFFFF) != 0xBBAA)
        return 3;
    for (uint16_t i = 0; i < 4; i++)
        PokeByte(segment, static_cast<uint16_t>(0xFFFE + i), static_cast<uint8_t>(0x10 + i));
    MoveFar(segment, 0x8000, segment, 0xFFFE, 4); // the source wraps
    for (uint16_t i = 0; i < 4; i++)
        if (PeekByte(segment, static_cast<uint16_t>(0x8000 + i)) != 0x10 + i)
            return 4;
    MoveFar(segment, 0xFFFF, segment, 0x8000, 2); // the target wraps
    if (PeekByte(segment, 0xFFFF) != 0x10 || PeekByte(segment, 0) != 0x11)
        return 5;
    const uint8_t text[] = {'a', 'b'};
    StoreCells(segment, 0xFFFE, text, 2, 0x1E); // cells wrap as words do
    if (PeekWord(segment, 0xFFFE) != 0x1E61 || PeekWord(segment, 0) != 0x1E62)
        return 6;
    return 0;
}

uint8_t BiosTick() {
    return PeekByte(0x0040, 0x006C);
}

// Whether a delay of 330 ms (six BIOS ticks) lets at least two ticks pass:
// one that returned at once, or counted far too few loops, would not.
bool DelayWaits() {
    uint8_t before = BiosTick();
    DelayMilliseconds(330);
    return static_cast<uint8_t>(BiosTick() - before) >= 2;
}

uint8_t Tone() {
    SoundTone(880);
    if (SpeakerGate() != 0x03)
        return 1;
    if (!DelayWaits())
        return 2;
    SoundOff();
    if (SpeakerGate() != 0)
        return 3;
    if (!DelayWaits())
        return 4;
    return 0;
}

} // namespace

void ProgramMain() {
    Word words[1];
    if (TailWords(words, 1) != 1)
        DosExit(99);
    if (Is(words[0], "BREAK")) {
        asm volatile("int $0x23" : : : "memory");
        DosExit(98);
    }
    if (Is(words[0], "CRITICAL"))
        DosExit(Critical());
    if (Is(words[0], "FAR"))
        DosExit(Far());
    if (Is(words[0], "TONE"))
        DosExit(Tone());
    DosExit(99);
}
