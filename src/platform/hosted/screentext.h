// The screen as text: code page 437 as UTF-8, and the plain rows that output
// gets where it is no terminal or console.
#pragma once

#include <stdint.h>

#include "platform/hosted/textsink.h"
#include "platform/pc/host.h"

void PutCp437AsUtf8(TextSink* out, uint8_t ch);

// Whether the screen's bytes above 7Fh are the host's own text rather than PC
// graphics: so for rotline, whose own texts are all ASCII, so that such a byte
// on its screen came from the host (RL's value); not for another program on the
// PC, which may draw its boxes in code page 437. The host shows such text as
// its own (UTF-8 on POSIX, the console's code page on Windows).
void SetScreenHoldsHostText(bool holds);
bool ScreenHoldsHostText();

// The cells from column, row on, in reading order (on into the next row), that
// hold one whole UTF-8 character: 2 to 4, or 0 where the cell is none's start.
unsigned Utf8Cells(const HostScreen& screen, unsigned column, unsigned row);

// The cells of a screen as text, cell after cell in reading order: each as its
// code page 437 glyph, or, where hostText, a UTF-8 character that cells hold
// as that character (its further cells then give nothing).
struct CellText {
    bool hostText;
    unsigned skip;
};
void StartCellText(CellText* text, bool hostText);
void PutCellText(CellText* text, const HostScreen& screen, unsigned column, unsigned row,
                 TextSink* out);

// The screen's rows as UTF-8 text lines, trailing blanks and blank rows left
// out, each ended as the system ends a line.
void PutPlainScreen(const HostScreen& screen, bool hostText, TextSink* out);
