// The lines the program writes to standard output itself (its version, the
// list's lines), gathered and written through DOS in whole buffers of
// kOwnOutputSize bytes: a long list costs one write per buffer, not one per
// line. The screen is never touched.
#pragma once

#include <stdint.h>

#include "common/shortstr.h"

void PutOwnBytes(const uint8_t* bytes, uint16_t count);
void PutOwnText(const ShortStr* text);
void PutOwnChar(uint8_t c);
// The decimal digits of n, which is at least 0.
void PutOwnNumber(int32_t n);
void PutOwnLineEnd();
// Words kept hidden (common/hiddentext.h), revealed as they are gathered.
void PutOwnRevealed(const char* hidden, uint16_t count);
// Writes what is gathered and ends the run with exit code 0. Where standard
// output takes less than all of it, now or at an earlier buffer, the run ends
// at once as an output that failed.
[[noreturn]] void EndOwnOutput();
