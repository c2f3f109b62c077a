// The emulated real-mode address space: one flat megabyte, as a PC without A20.
#pragma once

#include <stdint.h>

inline constexpr uint32_t kRealMemorySize = 0x100000;

// The byte at segment:offset; the linear address wraps to 20 bits.
uint8_t* RealByte(uint16_t segment, uint16_t offset);
// The count bytes from segment:offset as one piece of host memory, where they
// are one (neither the offset nor the linear address wraps); nullptr otherwise.
uint8_t* RealSpan(uint16_t segment, uint16_t offset, uint32_t count);
void ClearRealMemory();
