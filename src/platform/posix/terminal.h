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
// The screen's block of rows (screenblock.h) written on a terminal from where
// its cursor stands, as any output is, with or without colours; the cursor
// left where the block puts it.
void PutTerminalScreen(const DisplayedScreen& screen, bool colour, TextSink* out);
// The screen on standard output, in the form that output can show. Returns 0,
// or the errno with which writing it failed.
int ShowScreenAtEnd();

#if defined(ROTLINE_TESTING)
void AppendCp437AsUtf8(std::string* out, uint8_t ch);
std::string PlainScreenText(const DisplayedScreen& screen);
std::string TerminalScreenText(const DisplayedScreen& screen, bool colour);
#endif
