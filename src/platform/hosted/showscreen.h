// Display page 0 shown to the user when the program ends.
#pragma once

#include <stdint.h>

#include "platform/pc/host.h"
#include "platform/pc/video.h"

// The screen's cells as one piece of memory for the host: in place where they
// are one in the PC's memory, else a copy, each offset wrapping within the
// segment as the video memory does.
HostScreen HostScreenOf(const DisplayedScreen& screen);
// The screen on standard output, drawn on a terminal or console, else as plain
// rows. Returns 0, or the result with which writing it failed.
uint16_t ShowScreenAtEnd();
