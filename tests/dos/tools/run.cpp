// RUN.EXE tag program [arguments]: runs program with the rest of the command
// line as its command tail, as COMMAND.COM would, then saves what it left:
// tag.EXT holds "<exit code> <termination type>" (4Dh: 0 normal, 1 break,
// 2 critical error, 3 resident) and tag.DMP the screen dump. If the program
// cannot be started, tag.EXT holds "exec <DOS error>".

#include "platform/dos/runtime.h"
#include "platform/machine.h"
#include "toolkit.h"

void ProgramMain() {
    Word words[3];
    if (TailWords(words, 3) < 2)
        DosExit(1);
    char tag[128], program[128];
    WordText(words[0], tag);
    WordText(words[1], program);

    // The child's tail: everything after the program's name, as typed.
    uint32_t exec =
        ExecuteWithTail(program, static_cast<uint8_t>(words[1].start + words[1].length));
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
