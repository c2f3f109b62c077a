/*
 * Turns screen cells into UTF-8 through a TextSink. PutPlainScreen measures each row without
 * colour, so a blank with a coloured background at a row's end is dropped. It leaves the last
 * bytes in the sink for the caller to flush.
 */
#include "platform/hosted/screentext.h"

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

void PutPlainScreen(const HostScreen& screen, TextSink* out) {
    // Blank rows are only counted until a later row has text, so those at the bottom never come
    // out.
    unsigned blankRows = 0;
    for (unsigned row = 0; row < screen.rows; row++) {
        unsigned width = DrawnWidth(screen, row, false);
        if (width == 0) {
            blankRows++;
            continue;
        }
        for (; blankRows > 0; blankRows--)
            PutChar(out, '\n');
        for (unsigned column = 0; column < width; column++)
            PutCp437AsUtf8(out, ScreenChar(screen, column, row));
        PutChar(out, '\n');
    }
}
