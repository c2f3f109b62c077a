// The end of a run: what the user sees, then the exit.
#pragma once

#include <stdint.h>

// What the program says about its end apart from its screen, once the screen is
// shown: given the exit code, the run-time error report (null for an end the
// program took itself), and 0 or the result with which the screen could not be
// written with the host's own error for it. Returns the exit code to end with.
// None is set unless the program sets one, and then nothing more is said.
using EndReporter = uint8_t (*)(uint8_t code, const char* report, uint16_t screenResult,
                                uint32_t screenError);
void SetEndReporter(EndReporter reporter);

// Shows the screen and then the run-time error report, if any, on standard
// output, lets the reporter speak, and closes what the program left open.
// Returns the exit code to end with.
uint8_t FinishRun(uint8_t code, const char* report);
[[noreturn]] void EndProcess(uint8_t code);
