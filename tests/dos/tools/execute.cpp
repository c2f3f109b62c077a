// Starting a program from a tool as COMMAND.COM would: its own command tail,
// empty FCBs, a copy of the tool's environment.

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

} // namespace

uint32_t ExecuteWithTail(const char* program, uint8_t from) {
    uint8_t length = PeekByte(PspSegment(), 0x80);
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
    return Int21_4B_Exec(0, program, &Block);
}

uint16_t LastExitCode() {
    uint16_t ax;
    asm volatile("int $0x21" : "=a"(ax) : "a"(static_cast<uint16_t>(0x4D00)) : "memory");
    return ax;
}
