// The screen as text: code page 437 as UTF-8, and the plain rows that output
// gets where it is no terminal or console.
#pragma once

#include <stdint.h>

#include "platform/hosted/textsink.h"
#include "platform/pc/host.h"

void PutCp437AsUtf8(TextSink* out, uint8_t ch);

// The screen's rows as UTF-8 text lines, trailing blanks and blank rows left out.
void PutPlainScreen(const HostScreen& screen, TextSink* out);
