// Showing display page 0 on the host's standard output when the program ends.
#pragma once

#include <stdint.h>

#if defined(ROTLINE_TESTING)
#include <string>
#endif

#include "platform/posix/textsink.h"
#include "platform/posix/video.h"

// Code page 437 as Unicode; 00h, which the PC shows as a blank cell, is 0.
extern const uint16_t kCp437ToUnicode[256];
void PutCp437AsUtf8(TextSink* out, uint8_t ch);

// The screen's rows as UTF-8 text lines, trailing blanks and blank rows left out.
void PutPlainScreen(const DisplayedScreen& screen, TextSink* out);
// The screen drawn on a terminal of the given size from its top-left corner,
// each row placed absolutely, with or without colours, the cursor left where
// the program put it or, when that is off the screen, below the screen.
void PutTerminalScreen(const DisplayedScreen& screen, unsigned terminalColumns,
                       unsigned terminalRows, bool colour, TextSink* out);
// The whole screen on standard output, in the form that output can show.
void ShowScreenAtEnd();

#if defined(ROTLINE_TESTING)
void AppendCp437AsUtf8(std::string* out, uint8_t ch);
std::string PlainScreenText(const DisplayedScreen& screen);
std::string TerminalScreenText(const DisplayedScreen& screen, unsigned terminalColumns,
                               unsigned terminalRows, bool colour);
#endif
