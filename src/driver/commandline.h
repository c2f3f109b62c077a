// The start of a run and its one optional argument, the index of the line to use.
#pragma once

#include <stdint.h>

#include "common/shortstr.h"

// Prepares the screen, sets UsableLineCount to 0 and takes the first argument
// of the command line as RotationIndex. Does not return when that argument is
// not a valid index: UsageScreen ends the run.
void StartRun();

// The first run of characters above 20h in tail; every byte from 00h to 20h
// separates. Empty when there is none.
ShortStr FirstArgument(const ShortStr* tail);
// True when the whole of arg is an optional "+" or "-", then decimal digits or
// "$" and hexadecimal digits, and its exact value lies in 1..32766.
bool ParseIndexArgument(const ShortStr* arg, int16_t* value);
