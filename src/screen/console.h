// The console text device: standard output drawn straight into video memory.
#pragma once

#include <stdint.h>

#include "runtime/textstream.h"
#include "screen/direct.h"

// Zero-based edges, all four inside the window.
struct ConsoleWindowRec {
    uint8_t left, top, right, bottom;
};
// address is the video memory cell of column and row; change them together.
struct ConsolePosRec {
    uint8_t column, row;
    FarAddr address;
};

extern ConsoleWindowRec ConsoleWindow;
extern ConsolePosRec ConsolePos;

void ConsoleStart(uint8_t column, uint8_t row);
uint16_t ConsoleOpen(TextStream* stream);
uint16_t ConsoleWrite(TextStream* stream);
uint16_t ConsoleClose(TextStream* stream);
// top is the first row moved, landing lines higher; attribute FFh leaves the vacated rows
// unblanked.
void ScrollBlockUp(uint8_t left, uint8_t top, uint8_t right, uint8_t bottom, uint8_t lines,
                   uint8_t attribute);
