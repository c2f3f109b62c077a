// RUN.EXE tag program [arguments]: runs program with the rest of the command
// line as its command tail, as COMMAND.COM would, then saves what it left:
// tag.EXT holds "<exit code> <termination type>" (4Dh: 0 normal, 1 break,
// 2 critical error, 3 resident) and tag.DMP the screen dump. If the program
// cannot be started, tag.EXT holds "exec <DOS error>".
// RUN.EXE /LEAVE n tag program [arguments]: the same, with all of DOS's free
// memory but n paragraphs taken while the program runs, so that it finds only
// those.

#include "platform/dos/runtime.h"
#include "platform/machine.h"
#include "toolkit.h"

namespace {

// Takes the largest free block but `leave` paragraphs (int 21h AH=48h).
void TakeAllMemoryBut(uint16_t leave) {
    uint16_t largest = 0xFFFF, ax = 0x4800;
    asm volatile("int $0x21" : "+a"(ax), "+b"(largest) : : "memory", "cc");
    if (largest <= leave)
        return;
    uint16_t segment;
    asm volatile("int $0x21"
                 : "=a"(segment)
                 : "a"(static_cast<uint16_t>(0x4800)), "b"(static_cast<uint16_t>(largest - leave))
                 : "memory", "cc");
}

} // namespace

void ProgramMain() {
    Word words[5];
    uint8_t count = TailWords(words, 5);
    uint8_t first = 0;
    uint16_t leave = 0;
    if (count >= 2 && Is(words[0], "/LEAVE") && WordNumber(words[1], &leave)) {
        TakeAllMemoryBut(leave);
        first = 2;
    }
    if (count < first + 2)
        DosExit(1);
    char tag[128], program[128];
    WordText(words[first], tag);
    WordText(words[first + 1], program);

    // The child's tail: everything after the program's name, as typed.
    uint32_t exec = ExecuteWithTail(
        program, static_cast<uint8_t>(words[first + 1].start + words[first + 1].length));
    char text[24];
    char path[16];
    if (exec & 0x10000) {
        const char lead[] = "exec ";
        for (uint8_t i = 0; i < 5; i++)
            text[i] = lead[i];
        FormatDecimal(static_cast<uint16_t>(exec), text + 5);
        TaggedPath(tag, ".EXT", path);
        WriteTextFile(path, text);
        DosExit(2);
    }

    uint16_t ax = LastExitCode();
    // The screen first: nothing may touch it before it is saved.
    TaggedPath(tag, ".DMP", path);
    uint16_t dumped = WriteScreenDump(path);

    uint8_t at = FormatDecimal(ax & 0xFF, text);
    text[at++] = ' ';
    at = static_cast<uint8_t>(at + FormatDecimal(ax >> 8, text + at));
    text[at] = 0;
    TaggedPath(tag, ".EXT", path);
    WriteTextFile(path, text);
    DosExit(dumped == 0 ? 0 : 3);
}
