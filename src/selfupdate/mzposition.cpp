/*
 * Turns a loaded constant's address into its file offset.
 */
#include "selfupdate/mzposition.h"

#include "common/checks.h"
#include "platform/machine.h"

int32_t MzConstantPosition(uint16_t headerParagraphs, uint16_t segment, uint16_t offset,
                           uint16_t psp) {
    uint32_t sum = static_cast<uint32_t>(segment) + headerParagraphs;
    if (sum > 0xFFFF)
        RunError(kOverflowError);
    if (sum < psp)
        RunError(kOverflowError);
    uint16_t paragraphs = static_cast<uint16_t>(sum - psp);
    // The PSP's 256 bytes are not in the file. Header 32, segment 1010h, psp 1000h, offset 4: 48 *
    // 16 + 4 - 256 = 516.
    return static_cast<int32_t>(paragraphs) * 16 + offset - 256;
}
