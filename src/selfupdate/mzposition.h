// The file offset of a constant in a loaded MZ executable, from the header size
// in paragraphs, the constant's segment and offset and the PSP's segment.
#pragma once

#include <stdint.h>

// (segment + headerParagraphs - psp) * 16 + offset - 256. The sum and the
// difference are 16-bit steps: a carry or a borrow stops the run with 215.
int32_t MzConstantPosition(uint16_t headerParagraphs, uint16_t segment, uint16_t offset,
                           uint16_t psp);
