// Numbers written out for the terminal and the run-time error report, without
// a C library's formatted output: in a static program that alone would bring
// in the whole of printf, its floating point and its table of error texts.
#pragma once

#include <stddef.h>
#include <stdint.h>

// value in base 10 or 16 (upper-case digits), at least `width` digits with
// leading zeros, into out (room for 32 characters); returns the count written.
// Nothing is terminated.
size_t FormatNumber(char* out, uint32_t value, uint8_t base, uint8_t width);
