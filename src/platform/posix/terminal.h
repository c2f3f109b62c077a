// The terminal on POSIX: its size, the end screen drawn on it with escape
// sequences, its bell.
#pragma once

#include "platform/hosted/textsink.h"
#include "platform/pc/host.h"

// The screen's block of rows (hosted/screenblock.h) written on a terminal of
// terminalColumns from the start of the cursor's line, or of a fresh line below
// it where the cursor is not at column 0 (0: from where the cursor stands), as any output is,
// with or without colours; the cursor left where the block puts it. Rows flow
// as lines, so a terminal shorter than the screen scrolls and loses none.
// (HostDrawScreen, into a text sink.)
void PutTerminalScreen(const HostScreen& screen, bool colour, unsigned terminalColumns,
                       TextSink* out);
