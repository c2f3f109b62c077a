// The DOS access and sharing mode with which existing data files are opened.
#pragma once

#include <stdint.h>

// 2 (read/write, compatibility) at start; the target record update sets 42h
// (read/write, deny none) and it stays so for the rest of the run.
extern uint8_t OpenMode;
