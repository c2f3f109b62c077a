// The shape of the text screen and where its memory lies, found once at start-up.
#pragma once

#include <stdint.h>

struct ScreenGeometryRec {
    uint8_t Rows;
    uint8_t Columns;
    uint16_t VideoSegment; // B000h in mode 7, B800h otherwise
    uint16_t RowBytes;     // Columns * 2
};

extern ScreenGeometryRec ScreenGeometry;
// The BIOS cursor of page 0 as InitScreen read it.
extern uint8_t StartCursorColumn;
extern uint8_t StartCursorRow;

void InitScreen();
