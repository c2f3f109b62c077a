// Drawing straight into text-mode video memory, and the hardware cursor.
#pragma once

#include <stdint.h>

#include "common/shortstr.h"

struct FarAddr {
    uint16_t segment;
    uint16_t offset;
};

// The current attribute: bits 0-3 foreground, 4-6 background, 7 blink.
extern uint8_t TextAttr;

FarAddr CellAddress(uint8_t column, uint8_t row);
void FastWrite(uint8_t column, uint8_t row, uint8_t attribute, const ShortStr& text);
ShortStr RepeatChar(uint8_t ch, uint8_t count);
void FillBlock(uint8_t left, uint8_t top, uint8_t right, uint8_t bottom, uint8_t ch,
               uint8_t attribute);
void ClearScreen();
void SetCursor(uint8_t column, uint8_t row);
void HideCursor();
void SetTextColor(uint8_t colour);
