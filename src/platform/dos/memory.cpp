// Real-mode memory by segment and offset. Far bytes are reached through FS,
// which a 386 has to spare, so DS and ES stay on the program's own segment as
// the compiled code expects.

#include "platform/dos/runtime.h"
#include "platform/machine.h"

uint8_t PeekByte(uint16_t segment, uint16_t offset) {
    uint8_t value;
    asm volatile("movw %w1, %%fs\n\t"
                 "movb %%fs:(%2), %0"
                 : "=q"(value)
                 : "r"(segment), "r"(static_cast<uint32_t>(offset))
                 : "memory");
    return value;
}

uint16_t PeekWord(uint16_t segment, uint16_t offset) {
    // A word at FFFFh would cross the segment's end, which a 386 faults on.
    if (offset == 0xFFFF)
        return static_cast<uint16_t>(PeekByte(segment, 0xFFFF) | (PeekByte(segment, 0) << 8));
    uint16_t value;
    asm volatile("movw %w1, %%fs\n\t"
                 "movw %%fs:(%2), %0"
                 : "=r"(value)
                 : "r"(segment), "r"(static_cast<uint32_t>(offset))
                 : "memory");
    return value;
}

void PokeByte(uint16_t segment, uint16_t offset, uint8_t value) {
    asm volatile("movw %w0, %%fs\n\t"
                 "movb %2, %%fs:(%1)"
                 :
                 : "r"(segment), "r"(static_cast<uint32_t>(offset)), "q"(value)
                 : "memory");
}

void PokeWord(uint16_t segment, uint16_t offset, uint16_t value) {
    if (offset == 0xFFFF) {
        PokeByte(segment, 0xFFFF, static_cast<uint8_t>(value));
        PokeByte(segment, 0, static_cast<uint8_t>(value >> 8));
        return;
    }
    asm volatile("movw %w0, %%fs\n\t"
                 "movw %w2, %%fs:(%1)"
                 :
                 : "r"(segment), "r"(static_cast<uint32_t>(offset)), "r"(value)
                 : "memory");
}

void MoveFar(uint16_t toSegment, uint16_t toOffset, uint16_t fromSegment, uint16_t fromOffset,
             uint16_t count) {
    // 16-bit SI and DI wrap within their segments, as the seam promises. The
    // target must be ES for MOVS; ES is put back before the compiler sees it.
    asm volatile("pushw %%es\n\t"
                 "movw %w3, %%es\n\t"
                 "movw %w4, %%fs\n\t"
                 "rep movsb %%fs:(%%si), %%es:(%%di)\n\t"
                 "popw %%es"
                 : "+D"(toOffset), "+S"(fromOffset), "+c"(count)
                 : "r"(toSegment), "r"(fromSegment)
                 : "memory");
}

void StoreCells(uint16_t segment, uint16_t offset, const uint8_t* chars, uint16_t count,
                uint8_t attribute) {
    if (count == 0)
        return;
    // AL the character from DS:SI, AH the attribute, the pair to ES:DI; DI
    // wraps within the segment. A row of one character (the screen cleared)
    // is stored two cells at a time instead, once REPE SCAS has found its
    // characters the same four at a time, where the cells end before the
    // segment does: a dword store at FFFEh would not wrap. The segment is
    // read while the stack is as the compiler left it, and ES is DS again
    // before the compiler sees it.
    asm volatile("movw %%di, %%dx\n\t"
                 "movw %%cx, %%di\n\t"
                 "shlw $1, %%di\n\t"
                 "jc 2f\n\t"
                 "addw %%dx, %%di\n\t"
                 "jc 2f\n\t"
                 "movb (%%si), %%al\n\t"
                 "movb %%al, %%ah\n\t"
                 "pushw %%ax\n\t"
                 "pushw %%ax\n\t"
                 "popl %%eax\n\t"
                 "movw %%si, %%di\n\t"
                 "pushw %%cx\n\t"
                 "shrw $2, %%cx\n\t"
                 "repe scasl\n\t"
                 "jne 1f\n\t"
                 "popw %%cx\n\t"
                 "pushw %%cx\n\t"
                 "andw $3, %%cx\n\t"
                 "repe scasb\n"
                 "1:\n\t"
                 "popw %%cx\n\t"
                 "jne 2f\n\t"
                 "movb %%bl, %%ah\n\t"
                 "pushw %%ax\n\t"
                 "pushw %%ax\n\t"
                 "popl %%eax\n\t"
                 "movw %[segment], %%es\n\t"
                 "movw %%dx, %%di\n\t"
                 "shrw $1, %%cx\n\t"
                 "rep stosl\n\t"
                 "jnc 4f\n\t"
                 "stosw\n\t"
                 "jmp 4f\n"
                 "2:\n\t"
                 "movb %%bl, %%ah\n\t"
                 "movw %[segment], %%es\n\t"
                 "movw %%dx, %%di\n"
                 "3:\n\t"
                 "lodsb\n\t"
                 "stosw\n\t"
                 "loop 3b\n"
                 "4:\n\t"
                 "pushw %%ds\n\t"
                 "popw %%es"
                 : "+D"(offset), "+S"(chars), "+c"(count)
                 : [segment] "m"(segment), "b"(attribute)
                 : "eax", "edx", "memory", "cc");
}

uint16_t PspSegment() {
    return DosPspSegment;
}

void LinkAddressOf(const void* variable, uint16_t* segment, uint32_t* address) {
    uint16_t ds;
    asm("movw %%ds, %0" : "=r"(ds));
    *segment = ds;
    *address = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(variable));
}
