#include "platform/hosted/screentext.h"

#include "platform/config.h"
#include "platform/hosted/cp437.h"
#include "platform/hosted/screenblock.h"

void PutCp437AsUtf8(TextSink* out, uint8_t ch) {
    uint16_t u = kCp437ToUnicode[ch];
    if (u == 0)
        u = ' ';
    if (u < 0x80) {
        PutChar(out, static_cast<char>(u));
    } else if (u < 0x800) {
        // U+00E9 becomes C3 A9.
        PutChar(out, static_cast<char>(0xC0 | u >> 6));
        PutChar(out, static_cast<char>(0x80 | (u & 0x3F)));
    } else {
        PutChar(out, static_cast<char>(0xE0 | u >> 12));
        PutChar(out, static_cast<char>(0x80 | (u >> 6 & 0x3F)));
        PutChar(out, static_cast<char>(0x80 | (u & 0x3F)));
    }
}

static bool HoldsHostText;

void SetScreenHoldsHostText(bool holds) {
    HoldsHostText = holds;
}

bool ScreenHoldsHostText() {
    return HoldsHostText;
}

static uint8_t CellAt(const HostScreen& screen, uint32_t cell) {
    return screen.cells[cell * 2];
}

unsigned Utf8Cells(const HostScreen& screen, unsigned column, unsigned row) {
    uint32_t at = static_cast<uint32_t>(row) * screen.columns + column;
    uint32_t cells = static_cast<uint32_t>(screen.rows) * screen.columns;
    uint8_t lead = CellAt(screen, at);
    unsigned length = lead >= 0xC2 && lead <= 0xDF   ? 2
                      : lead >= 0xE0 && lead <= 0xEF ? 3
                      : lead >= 0xF0 && lead <= 0xF4 ? 4
                                                     : 0;
    if (length == 0 || at + length > cells)
        return 0;
    uint8_t second = CellAt(screen, at + 1);
    // No overlong form, no surrogate, nothing past U+10FFFF, and no C1 control,
    // which a terminal may take for the start of an escape sequence.
    uint8_t low = lead == 0xE0 ? 0xA0 : lead == 0xF0 ? 0x90 : lead == 0xC2 ? 0xA0 : 0x80;
    uint8_t high = lead == 0xED ? 0x9F : lead == 0xF4 ? 0x8F : 0xBF;
    if (second < low || second > high)
        return 0;
    for (unsigned i = 2; i < length; i++) {
        uint8_t next = CellAt(screen, at + i);
        if (next < 0x80 || next > 0xBF)
            return 0;
    }
    return length;
}

void StartCellText(CellText* text, bool hostText) {
    text->hostText = hostText;
    text->skip = 0;
}

void PutCellText(CellText* text, const HostScreen& screen, unsigned column, unsigned row,
                 TextSink* out) {
    if (text->skip > 0) {
        text->skip--;
        return;
    }
    unsigned length = text->hostText ? Utf8Cells(screen, column, row) : 0;
    if (length == 0) {
        PutCp437AsUtf8(out, ScreenChar(screen, column, row));
        return;
    }
    uint32_t at = static_cast<uint32_t>(row) * screen.columns + column;
    for (unsigned i = 0; i < length; i++)
        PutChar(out, static_cast<char>(CellAt(screen, at + i)));
    text->skip = length - 1;
}

void PutPlainScreen(const HostScreen& screen, bool hostText, TextSink* out) {
    CellText text;
    StartCellText(&text, hostText);
    unsigned blankRows = 0;
    for (unsigned row = 0; row < screen.rows; row++) {
        unsigned width = DrawnWidth(screen, row, false);
        if (width == 0) {
            blankRows++;
            continue;
        }
        for (; blankRows > 0; blankRows--)
            PutText(out, kOwnLineEnd);
        for (unsigned column = 0; column < width; column++)
            PutCellText(&text, screen, column, row, out);
        PutText(out, kOwnLineEnd);
    }
}
