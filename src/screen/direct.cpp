#include "screen/direct.h"

#include "common/checks.h"
#include "platform/machine.h"
#include "screen/geometry.h"

uint8_t TextAttr = 0x07;

FarAddr CellAddress(uint8_t column, uint8_t row) {
    // Exact for every cell of a real text screen; a geometry whose cells do not
    // fit one segment would wrap onto the top of the screen instead.
    uint32_t offset = (uint32_t{row} * ScreenGeometry.Columns + column) * 2;
    if (offset > 0xFFFF)
        RunError(kOverflowError);
    return FarAddr{ScreenGeometry.VideoSegment, static_cast<uint16_t>(offset)};
}

void FastWrite(uint8_t column, uint8_t row, uint8_t attribute, const ShortStr& text) {
    FarAddr p = CellAddress(column, row);
    StoreCells(p.segment, p.offset, text.ch, text.len, attribute);
}

ShortStr RepeatChar(uint8_t ch, uint8_t count) {
    ShortStr s;
    s.len = count;
    for (uint8_t i = 0; i < count; i++)
        s.ch[i] = ch;
    return s;
}

void FillBlock(uint8_t left, uint8_t top, uint8_t right, uint8_t bottom, uint8_t ch,
               uint8_t attribute) {
    ShortStr line = RepeatChar(ch, CheckedByte(int32_t{right} - left + 1));
    for (uint16_t row = top; row <= bottom; row++)
        FastWrite(left, static_cast<uint8_t>(row), attribute, line);
}

void ClearScreen() {
    FillBlock(0, 0, CheckedByte(int32_t{ScreenGeometry.Columns} - 1),
              CheckedByte(int32_t{ScreenGeometry.Rows} - 1), 0x20, TextAttr);
}

void SetTextColor(uint8_t colour) {
    TextAttr = static_cast<uint8_t>((TextAttr & 0xF0) | colour);
}
