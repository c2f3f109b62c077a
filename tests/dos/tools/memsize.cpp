// MEMSIZE.EXE program out: loads program without running it (int 21h AX=4B01h)
// and writes to file out the paragraphs of the memory block DOS gave it, its
// PSP included, as "<paragraphs>".

#include "platform/dos/runtime.h"
#include "platform/machine.h"
#include "toolkit.h"

extern "C" uint32_t Int21_4B_Exec(uint8_t function, const char* path, void* parameterBlock);

namespace {

struct [[gnu::packed]] LoadBlock {
    uint16_t environment;
    uint16_t tailOffset, tailSegment;
    uint16_t fcb1Offset, fcb1Segment;
    uint16_t fcb2Offset, fcb2Segment;
    uint16_t sp, ss, ip, cs; // filled in by DOS
};

uint8_t Tail[2] = {0, 0x0D};
uint8_t EmptyFcb[37];
LoadBlock Block;

} // namespace

void ProgramMain() {
    Word words[2];
    if (TailWords(words, 2) < 2)
        DosExit(1);
    char program[128], out[128];
    WordText(words[0], program);
    WordText(words[1], out);
    uint16_t ds;
    asm("movw %%ds, %0" : "=r"(ds));
    Block.tailOffset = static_cast<uint16_t>(reinterpret_cast<uintptr_t>(Tail));
    Block.fcb1Offset = Block.fcb2Offset =
        static_cast<uint16_t>(reinterpret_cast<uintptr_t>(EmptyFcb));
    Block.tailSegment = Block.fcb1Segment = Block.fcb2Segment = ds;
    uint32_t load = Int21_4B_Exec(1, program, &Block);
    if (load & 0x10000)
        DosExit(2);
    // The loaded program's PSP is now the current one; its memory block's
    // header lies in the paragraph below it.
    uint16_t child;
    asm volatile("int $0x21" : "=b"(child) : "a"(static_cast<uint16_t>(0x6200)) : "memory");
    uint16_t paragraphs = PeekWord(static_cast<uint16_t>(child - 1), 3);
    asm volatile("int $0x21" : : "a"(static_cast<uint16_t>(0x5000)), "b"(PspSegment()) : "memory");
    char text[8];
    FormatDecimal(paragraphs, text);
    DosExit(WriteTextFile(out, text) == 0 ? 0 : 3);
}
