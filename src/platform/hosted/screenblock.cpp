/*
 * Measures the end screen for whoever draws it. PlanScreenBlock asks DrawnWidth about each row,
 * and that walks in from the right edge until ShowsSomething finds a cell to draw. Nothing is kept
 * between calls, so the plan and the widths agree only when both get the same screen and colour
 * flag.
 */
#include "platform/hosted/screenblock.h"

static uint32_t CellOffset(const HostScreen& screen, unsigned column, unsigned row) {
    // A cell is a character byte, then its attribute: with 80 columns, column 5 of row 2 lies at
    // 330 and 331.
    return (static_cast<uint32_t>(row) * screen.columns + column) * 2;
}

uint8_t ScreenChar(const HostScreen& screen, unsigned column, unsigned row) {
    return screen.cells[CellOffset(screen, column, row)];
}

uint8_t ScreenAttr(const HostScreen& screen, unsigned column, unsigned row) {
    return screen.cells[CellOffset(screen, column, row) + 1];
}

static constexpr uint8_t kPcDefaultAttribute = 0x07;

CellColours HostColours(uint8_t attribute) {
    attribute &= 0x7F;
    if (attribute == kPcDefaultAttribute)
        return kHostColours;
    uint8_t background = attribute >> 4;
    // 0x1E gives foreground 14 on background 1; 0x0E keeps the 14 on the host's default
    // background.
    return {static_cast<uint8_t>(attribute & 0x0F), background == 0 ? kHostDefault : background};
}

bool SameColours(CellColours a, CellColours b) {
    return a.foreground == b.foreground && a.background == b.background;
}

static bool ShowsSomething(const HostScreen& screen, unsigned column, unsigned row, bool colour) {
    uint8_t ch = ScreenChar(screen, column, row);
    if (ch != 0x20 && ch != 0x00)
        return true;
    return colour && HostColours(ScreenAttr(screen, column, row)).background != kHostDefault;
}

unsigned DrawnWidth(const HostScreen& screen, unsigned row, bool colour) {
    unsigned width = screen.columns;
    while (width > 0 && !ShowsSomething(screen, width - 1, row, colour))
        width--;
    return width;
}

ScreenBlock PlanScreenBlock(const HostScreen& screen, bool colour) {
    ScreenBlock block = {0, 0, 0};
    // The last row that shows something sets the count, so blank rows above it stay in the block.
    for (unsigned row = 0; row < screen.rows; row++)
        if (DrawnWidth(screen, row, colour) > 0)
            block.rows = row + 1;
    bool onScreen = screen.cursorColumn < screen.columns && screen.cursorRow < screen.rows;
    if (onScreen && screen.cursorRow >= block.rows) {
        block.cursorColumn = screen.cursorColumn;
        block.cursorRow = screen.cursorRow;
    } else {
        block.cursorRow = block.rows;
    }
    return block;
}
