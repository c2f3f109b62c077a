// The list as runs take it, shown on standard output without a run: the line
// the next run writes, or every usable line. Nothing is opened but the list and
// nothing written but these lines: neither the target nor the program's file
// is touched, and the screen only where the list cannot be read or holds no
// usable line, which end as they end a run.
#pragma once

#include <stdint.h>

// "<n>\t<text>": the number of the line a run with RotationIndex writes, and
// that line as it is written. Exit 0.
[[noreturn]] void ShowNextLine();
// "<m><n>\t<text>" for each usable line in turn, <m> ">" on the line of
// ShowNextLine and a blank on the others, then "<count> usable lines, stored
// index <stored>". Exit 0.
[[noreturn]] void ShowUsableLines(int16_t stored);
