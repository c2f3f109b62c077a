// The PC's character set, code page 437, as Unicode: what its character ROM
// draws for each byte of a text-mode cell. 00h, which the PC shows as a blank
// cell, is 0.
#pragma once

#include <stdint.h>

extern const uint16_t kCp437ToUnicode[256];
