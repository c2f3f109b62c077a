#include "platform/pc/memory.h"

#include "platform/machine.h"

// Every segment:offset pair lies inside this array, so no store can leave it.
// Aligned to a page, as the PC's own memory is: the text screen at B800:0000
// and the BIOS data area then each lie within one page.
alignas(4096) static uint8_t RealMemory[kRealMemorySize];

uint8_t* RealByte(uint16_t segment, uint16_t offset) {
    uint32_t linear = ((static_cast<uint32_t>(segment) << 4) + offset) & (kRealMemorySize - 1);
    return &RealMemory[linear];
}

uint8_t* RealSpan(uint16_t segment, uint16_t offset, uint32_t count) {
    uint32_t linear = (static_cast<uint32_t>(segment) << 4) + offset;
    if (count == 0 || offset + count > 0x10000 || linear + count > kRealMemorySize)
        return nullptr;
    return &RealMemory[linear];
}

void ClearRealMemory() {
    __builtin_memset(RealMemory, 0, sizeof RealMemory);
}

uint8_t PeekByte(uint16_t segment, uint16_t offset) {
    return *RealByte(segment, offset);
}

// The linear address of a word that neither wraps its segment nor the
// megabyte, or kRealMemorySize for one that does.
static uint32_t WholeWordAt(uint16_t segment, uint16_t offset) {
    uint32_t linear = (static_cast<uint32_t>(segment) << 4) + offset;
    return offset == 0xFFFF || linear + 1 >= kRealMemorySize ? kRealMemorySize : linear;
}

uint16_t PeekWord(uint16_t segment, uint16_t offset) {
    uint32_t at = WholeWordAt(segment, offset);
    if (at < kRealMemorySize)
        return static_cast<uint16_t>(RealMemory[at] | RealMemory[at + 1] << 8);
    uint16_t high = PeekByte(segment, static_cast<uint16_t>(offset + 1));
    return static_cast<uint16_t>(PeekByte(segment, offset) | high << 8);
}

void PokeByte(uint16_t segment, uint16_t offset, uint8_t value) {
    *RealByte(segment, offset) = value;
}

void PokeWord(uint16_t segment, uint16_t offset, uint16_t value) {
    // Every cell the screen code writes is one word; only one at the end of a
    // segment or of the megabyte is split.
    uint32_t at = WholeWordAt(segment, offset);
    if (at < kRealMemorySize) {
        RealMemory[at] = static_cast<uint8_t>(value & 0xFF);
        RealMemory[at + 1] = static_cast<uint8_t>(value >> 8);
        return;
    }
    PokeByte(segment, offset, static_cast<uint8_t>(value & 0xFF));
    PokeByte(segment, static_cast<uint16_t>(offset + 1), static_cast<uint8_t>(value >> 8));
}

void StoreCells(uint16_t segment, uint16_t offset, const uint8_t* chars, uint16_t count,
                uint8_t attribute) {
    if (uint8_t* cells = RealSpan(segment, offset, uint32_t{count} * 2)) {
        for (uint16_t i = 0; i < count; i++) {
            cells[2 * i] = chars[i];
            cells[2 * i + 1] = attribute;
        }
        return;
    }
    for (uint16_t i = 0; i < count; i++)
        PokeWord(segment, static_cast<uint16_t>(offset + 2 * i),
                 static_cast<uint16_t>(attribute << 8 | chars[i]));
}

void MoveFar(uint16_t toSegment, uint16_t toOffset, uint16_t fromSegment, uint16_t fromOffset,
             uint16_t count) {
    for (uint16_t i = 0; i < count; i++)
        PokeByte(toSegment, static_cast<uint16_t>(toOffset + i),
                 PeekByte(fromSegment, static_cast<uint16_t>(fromOffset + i)));
}
