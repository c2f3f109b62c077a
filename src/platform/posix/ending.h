// The end of a run: what the user sees, then the exit.
#pragma once

#include <stdint.h>

// Shows the screen and closes what the program left open.
void FinishRun();
[[noreturn]] void EndProcess(uint8_t code);
