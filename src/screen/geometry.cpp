#include "screen/geometry.h"

#include "common/checks.h"
#include "platform/machine.h"

ScreenGeometryRec ScreenGeometry;
uint8_t StartCursorColumn;
uint8_t StartCursorRow;

static constexpr uint16_t kBiosDataSegment = 0x0040;
static constexpr uint16_t kBiosColumns = 0x004A;
static constexpr uint16_t kBiosLastRow = 0x0084;

static uint8_t LowByte(uint16_t value) {
    return static_cast<uint8_t>(value & 0xFF);
}

static uint8_t HighByte(uint16_t value) {
    return static_cast<uint8_t>(value >> 8);
}

// A count of rows or columns: a screen has at least one of each.
static uint8_t CheckedCount(int32_t value) {
    if (value < 1 || value > 255)
        RunError(kRangeError);
    return static_cast<uint8_t>(value);
}

// True when a BIOS that keeps the last row number at 0040:0084h answers.
static bool IdentifyAdapter() {
    VideoRegs regs = {0x1A00, 0, 0, 0};
    CallVideoBios(&regs);
    if (LowByte(regs.ax) == 0x1A) {
        uint8_t active = LowByte(regs.bx);
        if (active >= 0x01 && active <= 0x0C)
            return true;
        // A supported call that names no known display (00h none, FFh unknown,
        // or a reserved code) vouches for nothing: ask the EGA BIOS instead.
    }
    regs = {0x1200, 0x0010, 0, 0};
    CallVideoBios(&regs);
    return LowByte(regs.bx) != 0x10;
}

void InitScreen() {
    bool identified = IdentifyAdapter();

    VideoRegs regs = {0x0F00, 0, 0, 0};
    CallVideoBios(&regs);
    // Bit 7 only reports that the last mode set kept the screen's contents.
    uint8_t mode = LowByte(regs.ax) & 0x7F;
    ScreenGeometry.VideoSegment = mode == 7 ? 0xB000 : 0xB800;

    if (identified)
        ScreenGeometry.Rows = CheckedCount(int32_t{PeekByte(kBiosDataSegment, kBiosLastRow)} + 1);
    else
        ScreenGeometry.Rows = 25;
    ScreenGeometry.Columns = CheckedCount(PeekByte(kBiosDataSegment, kBiosColumns));
    ScreenGeometry.RowBytes = static_cast<uint16_t>(ScreenGeometry.Columns * 2);

    regs = {0x0500, 0, 0, 0};
    CallVideoBios(&regs);

    regs = {0x0300, 0x0000, 0, 0};
    CallVideoBios(&regs);
    StartCursorColumn = LowByte(regs.dx);
    StartCursorRow = HighByte(regs.dx);
}
