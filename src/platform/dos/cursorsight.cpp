// The cursor brought back into sight before the program's last words through
// DOS and before the prompt that follows it. A run parks the cursor below the
// last row while it draws; an end that comes before its screen is done (a
// run-time stop, a break) would otherwise leave its report, and the prompt
// after it, where no adapter shows them.

#include "platform/dos/runtime.h"
#include "platform/machine.h"

namespace {

uint8_t LowByte(uint16_t value) {
    return static_cast<uint8_t>(value);
}

// The rows the adapter shows: the BIOS keeps the last row's number where an
// EGA or VGA answers, and every other adapter shows 25.
uint16_t ShownRows() {
    VideoRegs regs = {0x1A00, 0, 0, 0};
    CallVideoBios(&regs);
    bool keepsRows =
        LowByte(regs.ax) == 0x1A && LowByte(regs.bx) >= 0x01 && LowByte(regs.bx) <= 0x0C;
    if (!keepsRows) {
        regs = {0x1200, 0x0010, 0, 0};
        CallVideoBios(&regs);
        keepsRows = LowByte(regs.bx) != 0x10;
    }
    return keepsRows ? static_cast<uint16_t>(PeekByte(0x40, 0x84) + 1) : 25;
}

} // namespace

void BringCursorIntoSight() {
    VideoRegs regs = {0x0300, 0x0000, 0, 0};
    CallVideoBios(&regs);
    const uint16_t rows = ShownRows();
    if ((regs.dx >> 8) < rows)
        return;
    regs = {0x0F00, 0, 0, 0};
    CallVideoBios(&regs);
    const uint16_t segment = (LowByte(regs.ax) & 0x7F) == 7 ? 0xB000 : 0xB800;
    const uint16_t columns = PeekByte(0x40, 0x4A);
    // The row below the last one that holds text, or the last row, from which
    // the report scrolls the screen up.
    uint16_t row = rows;
    while (row > 0) {
        bool blank = true;
        for (uint16_t column = 0; blank && column < columns; column++) {
            uint8_t c =
                PeekByte(segment, static_cast<uint16_t>(((row - 1) * columns + column) * 2));
            blank = c == ' ' || c == 0;
        }
        if (!blank)
            break;
        row--;
    }
    if (row >= rows)
        row = static_cast<uint16_t>(rows - 1);
    regs = {0x0200, 0x0000, 0, static_cast<uint16_t>(row << 8)};
    CallVideoBios(&regs);
}
