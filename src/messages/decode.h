// Turns stored text back into plain text.
#pragma once

#include <stdint.h>

// buffer[0 .. count-1] are positions 1 to count of a working buffer; they are
// decoded in place and nothing behind them is touched. A stored byte smaller
// than its offset stops the run with error 201.
void DecodeText(uint8_t* buffer, uint8_t count);
