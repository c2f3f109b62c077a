// RUN.EXE tag program [arguments]: runs program with the rest of the command
// line as its command tail, as COMMAND.COM would, then saves what it left:
// tag.EXT holds "<exit code> <termination type>" (4Dh: 0 normal, 1 break,
// 2 critical error, 3 resident) and tag.DMP the screen dump. If the program
// cannot be started, tag.EXT holds "exec <DOS error>".

#include "platform/dos/runtime.h"
#include "platform/machine.h"
#include "toolkit.h"

extern "C" uint32_t Int21_4B_Exec(uint8_t function, const char* path, void* parameterBlock);

namespace {

struct [[gnu::packed]] ExecBlock {
    uint16_t environment; // 0: a copy of this program's
    uint16_t tailOffset, tailSegment;
    uint16_t fcb1Offset, fcb1Segment;
    uint16_t fcb2Offset, fcb2Segment;
};

uint8_t Tail[128];
uint8_t EmptyFcb[37];
ExecBlock Block;

uint16_t Ds() {
    uint16_t ds;
    asm("movw %%ds, %0" : "=r"(ds));
    return ds;
}

uint16_t Near(const void* p) {
    return static_cast<uint16_t>(reinterpret_cast<uintptr_t>(p));
}

// tag (at most 8 characters) and ext, zero-terminated into path.
void TaggedPath(const char* tag, const char* ext, char* path) {
    uint8_t n = 0;
    for (; tag[n] != 0 && n < 8; n++)
        path[n] = tag[n];
    for (uint8_t i = 0; ext[i] != 0; i++)
        path[n++] = ext[i];
    path[n] = 0;
}

} // namespace

void ProgramMain() {
    Word words[3];
    if (TailWords(words, 3) < 2)
        DosExit(1);
    char tag[128], program[128];
    WordText(words[0], tag);
    WordText(words[1], program);

    // The child's tail: everything after the program's name, as typed.
    uint8_t length = PeekByte(PspSegment(), 0x80);
    uint8_t from = static_cast<uint8_t>(words[1].start + words[1].length);
    uint8_t n = 0;
    for (uint8_t at = from; at < length && n < 126; at++)
        Tail[1 + n++] = PeekByte(PspSegment(), static_cast<uint16_t>(0x81 + at));
    Tail[0] = n;
    Tail[1 + n] = 0x0D;

    for (uint8_t i = 1; i < 12; i++)
        EmptyFcb[i] = ' ';
    Block.environment = 0;
    Block.tailOffset = Near(Tail);
    Block.tailSegment = Ds();
    Block.fcb1Offset = Block.fcb2Offset = Near(EmptyFcb);
    Block.fcb1Segment = Block.fcb2Segment = Ds();

    uint32_t exec = Int21_4B_Exec(0, program, &Block);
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

    uint16_t ax;
    asm volatile("int $0x21" : "=a"(ax) : "a"(static_cast<uint16_t>(0x4D00)) : "memory");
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
