// The DOS handle table of the emulated PC.
#pragma once

#include <stdint.h>

// Handles 0-4 (standard input, output, error, auxiliary, printer) open, the rest free.
void StartFiles();
// Every handle that names a host file closed, then as at start.
void CloseAllFiles();
