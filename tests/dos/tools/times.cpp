// TIMES.EXE tag count program [arguments]: runs program count times with the
// rest of the command line as its tail, and writes to tag.TIM the BIOS ticks
// (18.2 a second) that the runs took together, the count and the last run's
// exit code: "<ticks> <count> <exit code>". The machine's own clock, so under
// DOSBox the time is emulated time: with fixed cycles, what a PC of that
// speed would take. If the program cannot be started, tag.TIM holds
// "exec <DOS error>".

#include "platform/dos/runtime.h"
#include "platform/machine.h"
#include "toolkit.h"

namespace {

// The BIOS tick count at 0040:006Ch, read while the timer cannot change it.
uint32_t Ticks() {
    asm volatile("cli" : : : "memory");
    uint32_t low = PeekWord(0x0040, 0x006C);
    uint32_t high = PeekWord(0x0040, 0x006E);
    asm volatile("sti" : : : "memory");
    return high << 16 | low;
}

constexpr uint32_t kTicksPerDay = 0x1800B0;

} // namespace

void ProgramMain() {
    Word words[4];
    uint16_t count = 0;
    if (TailWords(words, 4) < 3 || !WordNumber(words[1], &count) || count == 0)
        DosExit(1);
    char tag[128], program[128], path[16], text[24];
    WordText(words[0], tag);
    WordText(words[2], program);
    TaggedPath(tag, ".TIM", path);
    uint8_t from = static_cast<uint8_t>(words[2].start + words[2].length);

    uint32_t start = Ticks();
    uint16_t code = 0;
    for (uint16_t i = 0; i < count; i++) {
        uint32_t exec = ExecuteWithTail(program, from);
        if (exec & 0x10000) {
            const char lead[] = "exec ";
            for (uint8_t j = 0; j < 5; j++)
                text[j] = lead[j];
            FormatDecimal(static_cast<uint16_t>(exec), text + 5);
            WriteTextFile(path, text);
            DosExit(2);
        }
        code = LastExitCode() & 0xFF;
    }
    uint32_t end = Ticks();
    // Across midnight the count starts again from 0.
    uint32_t ticks = end >= start ? end - start : end + kTicksPerDay - start;

    uint8_t at = FormatDecimal(static_cast<uint16_t>(ticks), text);
    text[at++] = ' ';
    at = static_cast<uint8_t>(at + FormatDecimal(count, text + at));
    text[at++] = ' ';
    at = static_cast<uint8_t>(at + FormatDecimal(code, text + at));
    text[at] = 0;
    DosExit(WriteTextFile(path, text) == 0 ? 0 : 3);
}
