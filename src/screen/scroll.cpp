#include "common/checks.h"
#include "platform/machine.h"
#include "screen/console.h"
#include "screen/direct.h"
#include "screen/geometry.h"

void ScrollBlockUp(uint8_t left, uint8_t top, uint8_t right, uint8_t bottom, uint8_t lines,
                   uint8_t attribute) {
    // A rectangle narrower than nothing, or a target above row 0, would move
    // bytes outside the screen: both stop the run instead.
    int32_t width = (int32_t{right} - left + 1) * 2;
    if (width < 0)
        RunError(kRangeError);
    FarAddr source = CellAddress(left, top);
    FarAddr target = CellAddress(left, CheckedByte(int32_t{top} - lines));
    for (uint16_t row = top; row <= bottom; row++) {
        MoveFar(target.segment, target.offset, source.segment, source.offset,
                static_cast<uint16_t>(width));
        source.offset = static_cast<uint16_t>(source.offset + ScreenGeometry.RowBytes);
        target.offset = static_cast<uint16_t>(target.offset + ScreenGeometry.RowBytes);
    }
    if (attribute != 0xFF)
        FillBlock(left, CheckedByte(int32_t{bottom} + 1 - lines), right, bottom, 0x20, attribute);
}
