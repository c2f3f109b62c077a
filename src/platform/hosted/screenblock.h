// The end screen as a block of rows written where the host's output goes, below
// whatever is already there: which rows it takes, how far each row reaches, the
// colours a cell is drawn in and where the cursor ends. Nothing here knows the
// host, so a terminal and a console draw the same block.
#pragma once

#include <stdint.h>

#include "platform/pc/host.h"

uint8_t ScreenChar(const HostScreen& screen, unsigned column, unsigned row);
uint8_t ScreenAttr(const HostScreen& screen, unsigned column, unsigned row);

// A colour the host keeps as its own default rather than a PC colour.
inline constexpr uint8_t kHostDefault = 0xFF;

// PC colour numbers (foreground 0-15, background 0-7) or kHostDefault. The PC's
// black background is the host's default background, and the PC's default
// attribute, light grey on black, the host's default colours; blink is not shown.
struct CellColours {
    uint8_t foreground, background;
};
CellColours HostColours(uint8_t attribute);
bool SameColours(CellColours a, CellColours b);
inline constexpr CellColours kHostColours = {kHostDefault, kHostDefault};

// How many cells of row are written: up to the last one that shows something,
// a character other than a blank or, drawn in colour, a background of its own.
unsigned DrawnWidth(const HostScreen& screen, unsigned row, bool colour);

struct ScreenBlock {
    // Rows 0 to rows - 1 are written; the last of them shows something.
    unsigned rows;
    // Counted from the block's top row. The cursor stays where the program put
    // it when that is on the screen below every row written; otherwise it goes
    // to column 0 of the row below the last: the host's next output never
    // lands on a cell that shows something.
    unsigned cursorColumn, cursorRow;
};
ScreenBlock PlanScreenBlock(const HostScreen& screen, bool colour);
