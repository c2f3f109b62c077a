// The emulated real-mode address space: one flat megabyte, as a PC without A20.
#pragma once

#include <stdint.h>

inline constexpr uint32_t kRealMemorySize = 0x100000;

// The byte at segment:offset; the linear address wraps to 20 bits.
uint8_t* RealByte(uint16_t segment, uint16_t offset);
void ClearRealMemory();
