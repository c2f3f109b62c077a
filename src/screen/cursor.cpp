#include "common/checks.h"
#include "platform/machine.h"
#include "screen/direct.h"
#include "screen/geometry.h"

void SetCursor(uint8_t column, uint8_t row) {
    VideoRegs regs = {0x0200, 0x0000, 0, static_cast<uint16_t>(row << 8 | column)};
    CallVideoBios(&regs);
}

void HideCursor() {
    // Two rows below the last one, where no adapter shows it.
    SetCursor(0, CheckedByte(int32_t{ScreenGeometry.Rows} + 1));
}
