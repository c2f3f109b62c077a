/*
 * Answers the video BIOS calls of the emulated PC by reading and writing the BIOS data area and
 * video memory of the emulated machine. Only the adapter type and its display code are held
 * outside that memory, so the mode, columns, last row, cursors and active page are read back from
 * there each time. StartVideoFromTerminal sets all of this up from the host terminal's size,
 * CallVideoBios then changes it on request, and DisplayedPage0 gathers what is needed to show the
 * screen. SetVideoBiosData has to come before SetActivePage, which works out the page start from
 * the stored page size.
 */
#include "platform/pc/video.h"

#include "platform/machine.h"
#include "platform/pc/host.h"
#include "platform/pc/memory.h"

static VideoAdapter Adapter = VideoAdapter::kVga;
static uint8_t DisplayCode = 0x08;

static uint8_t Low(uint16_t value) {
    return static_cast<uint8_t>(value & 0xFF);
}

static uint8_t High(uint16_t value) {
    return static_cast<uint8_t>(value >> 8);
}

static uint16_t Word(uint8_t high, uint8_t low) {
    return static_cast<uint16_t>(high << 8 | low);
}

static uint8_t BiosByte(uint16_t offset) {
    return PeekByte(kBiosDataSegment, offset);
}

static void SetBiosByte(uint16_t offset, uint8_t value) {
    PokeByte(kBiosDataSegment, offset, value);
}

// Where this is false, a mode set leaves the last-row byte as it was and DisplayedPage0 takes the
// screen to have 25 rows.
static bool KeepsRowCount() {
    return Adapter == VideoAdapter::kVga || Adapter == VideoAdapter::kEga;
}

static uint16_t TextSegment(uint8_t mode) {
    return mode == 7 ? 0xB000 : 0xB800;
}

void SetVideoAdapter(VideoAdapter adapter, uint8_t displayCode) {
    Adapter = adapter;
    DisplayCode = displayCode;
}

VideoAdapter CurrentVideoAdapter() {
    return Adapter;
}

// The page size is two bytes a cell, so 80 columns and a last row of 24 give 80 * 25 * 2 = 4000;
// only the low 16 bits are kept. The cursor shape is reset too, while cursor positions, active
// page and page start are left to the caller.
void SetVideoBiosData(uint8_t mode, uint8_t columnByte, uint8_t lastRowByte) {
    SetBiosByte(kBiosVideoMode, mode);
    PokeWord(kBiosDataSegment, kBiosColumns, columnByte);
    SetBiosByte(kBiosLastRow, lastRowByte);
    uint32_t cells = static_cast<uint32_t>(columnByte) * (lastRowByte + 1u);
    PokeWord(kBiosDataSegment, kBiosPageSize, static_cast<uint16_t>(cells * 2 & 0xFFFF));
    PokeWord(kBiosDataSegment, kBiosCursorShape, 0x0607);
}

void SetPageCursor(uint8_t page, uint8_t column, uint8_t row) {
    // Each page has a column byte followed by a row byte; the mask keeps the offset within eight
    // such pairs, so page 9 uses the pair of page 1.
    uint16_t at = static_cast<uint16_t>(kBiosCursors + (page & 7) * 2);
    SetBiosByte(at, column);
    SetBiosByte(static_cast<uint16_t>(at + 1), row);
}

void PageCursor(uint8_t page, uint8_t* column, uint8_t* row) {
    uint16_t at = static_cast<uint16_t>(kBiosCursors + (page & 7) * 2);
    *column = BiosByte(at);
    *row = BiosByte(static_cast<uint16_t>(at + 1));
}

void SetActivePage(uint8_t page) {
    SetBiosByte(kBiosActivePage, page);
    // With a page size of 4000, page 2 starts at 8000.
    uint16_t size = PeekWord(kBiosDataSegment, kBiosPageSize);
    PokeWord(kBiosDataSegment, kBiosPageStart, static_cast<uint16_t>(size * page));
}

uint8_t ActivePage() {
    return BiosByte(kBiosActivePage);
}

// Fills from offset 0 of the segment; bytes is even and not zero.
static void FillWords(uint16_t segment, uint32_t bytes, uint8_t ch, uint8_t attribute) {
    if (uint8_t* cells = RealSpan(segment, 0, bytes)) {
        // One cell, then what is filled copied onto what follows it.
        cells[0] = ch;
        cells[1] = attribute;
        // The filled part doubles each time and the last copy is cut to fit: for 4000 bytes, done
        // reaches 2048 and the final copy is 1952.
        for (uint32_t done = 2; done < bytes; done *= 2)
            __builtin_memcpy(cells + done, cells, bytes - done < done ? bytes - done : done);
        return;
    }
    // Without a direct pointer the bytes are poked singly. The counter is 32 bits wide because a
    // fill of 0x10000 bytes would never end with a 16-bit one.
    for (uint32_t i = 0; i < bytes; i += 2) {
        PokeByte(segment, static_cast<uint16_t>(i), ch);
        PokeByte(segment, static_cast<uint16_t>(i + 1), attribute);
    }
}

struct ModeShape {
    uint8_t mode, columns, rows;
    bool text;
};

static const ModeShape kModes[] = {
    {0x00, 40, 25, true},  {0x01, 40, 25, true},  {0x02, 80, 25, true},  {0x03, 80, 25, true},
    {0x04, 40, 25, false}, {0x05, 40, 25, false}, {0x06, 80, 25, false}, {0x07, 80, 25, true},
    {0x0D, 40, 25, false}, {0x0E, 80, 25, false}, {0x0F, 80, 25, false}, {0x10, 80, 25, false},
    {0x11, 80, 30, false}, {0x12, 80, 30, false}, {0x13, 40, 25, false},
};

// Bit 7 of the request asks for video memory to be kept: 0x83 sets mode 3 without clearing. A mode
// missing from kModes changes nothing.
static void SetMode(uint8_t request) {
    uint8_t mode = request & 0x7F;
    const ModeShape* shape = nullptr;
    for (const ModeShape& m : kModes)
        if (m.mode == mode)
            shape = &m;
    if (shape == nullptr)
        return;
    uint8_t lastRow =
        KeepsRowCount() ? static_cast<uint8_t>(shape->rows - 1) : BiosByte(kBiosLastRow);
    SetVideoBiosData(mode, shape->columns, lastRow);
    for (uint8_t page = 0; page < 8; page++)
        SetPageCursor(page, 0, 0);
    SetActivePage(0);
    if ((request & 0x80) != 0)
        return;
    if (shape->text) {
        FillWords(TextSegment(mode), 0x8000, 0x20, 0x07);
    } else {
        FillWords(0xA000, 0x10000, 0, 0);
        FillWords(0xB800, 0x8000, 0, 0);
    }
}

// AX=1112h: the 8-point font, so the screen shows more rows in the same mode.
static void LoadSmallFont() {
    if (!KeepsRowCount())
        return;
    // Characters 8 lines high fit 50 times into 400 scan lines and 43 times into 350.
    uint8_t rows = Adapter == VideoAdapter::kVga ? 50 : 43;
    SetVideoBiosData(BiosByte(kBiosVideoMode), BiosByte(kBiosColumns),
                     static_cast<uint8_t>(rows - 1));
}

// AH selects the function and results go back through regs. A function not handled here leaves the
// registers as they came, which is how a caller can tell that it is absent.
void CallVideoBios(VideoRegs* regs) {
    uint8_t function = High(regs->ax);
    switch (function) {
    case 0x00:
        SetMode(Low(regs->ax));
        break;
    case 0x01:
        PokeWord(kBiosDataSegment, kBiosCursorShape, regs->cx);
        break;
    case 0x02:
        SetPageCursor(High(regs->bx), Low(regs->dx), High(regs->dx));
        break;
    case 0x03: {
        uint8_t column, row;
        PageCursor(High(regs->bx), &column, &row);
        regs->dx = Word(row, column);
        regs->cx = PeekWord(kBiosDataSegment, kBiosCursorShape);
        break;
    }
    case 0x05:
        // Masked here because SetActivePage stores the page number as given.
        SetActivePage(Low(regs->ax) & 7);
        break;
    case 0x0F:
        regs->ax = Word(BiosByte(kBiosColumns), BiosByte(kBiosVideoMode));
        regs->bx = Word(BiosByte(kBiosActivePage), Low(regs->bx));
        break;
    case 0x11:
        if (Low(regs->ax) == 0x12)
            LoadSmallFont();
        break;
    case 0x12:
        if (Low(regs->bx) == 0x10 && KeepsRowCount()) {
            // Colour display, 256 KiB, no feature bits, switches of an enhanced colour display.
            bool mono = BiosByte(kBiosVideoMode) == 7;
            regs->bx = Word(mono ? 1 : 0, 0x03);
            regs->cx = 0x0009;
        }
        break;
    case 0x1A:
        if (Low(regs->ax) == 0x00 && Adapter == VideoAdapter::kVga) {
            // AL = 1Ah on return tells the caller that the function exists; on other adapters AL
            // stays 0.
            regs->ax = Word(High(regs->ax), 0x1A);
            regs->bx = Word(0x00, DisplayCode);
        }
        break;
    default:
        break;
    }
}

void CapTextGeometry(unsigned columns, unsigned rows, uint8_t* columnByte, uint8_t* lastRowByte) {
    if (columns == 0 || rows == 0) {
        columns = 80;
        rows = 25;
    }
    if (columns > 255)
        columns = 255;
    if (rows > 254)
        rows = 254;
    // No PC text mode has fewer than 25 rows, and the program's screens take
    // up to 21: a shorter terminal gets them all, scrolling as it does for
    // any output, rather than a screen that loses its lower rows.
    if (rows < 25)
        rows = 25;
    // One screen must fit a 64 KiB segment: 255 columns by 254 rows is cut to 65536 / 510 = 128
    // rows. Even at 255 columns this stays above the minimum of 25.
    if (columns * rows * 2 > 0x10000)
        rows = 0x10000 / (columns * 2);
    *columnByte = static_cast<uint8_t>(columns);
    *lastRowByte = static_cast<uint8_t>(rows - 1);
}

void StartVideoFromTerminal() {
    // Zeros still here after the call become 80 by 25 in CapTextGeometry.
    uint16_t columns = 0, rows = 0;
    HostFindTerminal(&columns, &rows);
    uint8_t columnByte, lastRowByte;
    CapTextGeometry(columns, rows, &columnByte, &lastRowByte);
    SetVideoAdapter(VideoAdapter::kVga, 0x08);
    SetVideoBiosData(3, columnByte, lastRowByte);
    for (uint8_t page = 0; page < 8; page++)
        SetPageCursor(page, 0, 0);
    SetActivePage(0);
    // Only the cells of the screen: the rest of the segment is never shown,
    // and a page touched for nothing is memory the process takes.
    FillWords(0xB800, static_cast<uint32_t>(columnByte) * (lastRowByte + 1u) * 2, 0x20, 0x07);
}

// Describes page 0 whichever page is active.
DisplayedScreen DisplayedPage0() {
    DisplayedScreen screen;
    screen.columns = BiosByte(kBiosColumns);
    screen.rows = KeepsRowCount() ? static_cast<uint16_t>(BiosByte(kBiosLastRow) + 1) : 25;
    screen.segment = TextSegment(BiosByte(kBiosVideoMode) & 0x7F);
    PageCursor(0, &screen.cursorColumn, &screen.cursorRow);
    return screen;
}
