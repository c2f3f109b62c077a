// The terminal on POSIX: its size, the end screen drawn on it with escape
// sequences, its bell.
#pragma once

#include "platform/hosted/textsink.h"
#include "platform/pc/host.h"

// The screen's block of rows (hosted/screenblock.h) written on a terminal from
// where its cursor stands, as any output is, with or without colours; the
// cursor left where the block puts it. (HostDrawScreen, into a text sink.)
void PutTerminalScreen(const HostScreen& screen, bool colour, TextSink* out);
