// The start of a run and its one optional argument, the index of the line to use.
#pragma once

#include <stdint.h>

#include "common/shortstr.h"

// The longest command tail DOS keeps; a longer one has the length byte 127.
inline constexpr uint8_t kCommandTailLongest = 126;

// Prepares the screen, sets UsableLineCount to 0, takes a stored index outside
// 1..32766 as 1, and takes the first argument of the command line as
// RotationIndex. Does not return for --version (its line, exit 0, no screen),
// for --next and --list (driver/listview.h: the screen untouched unless they
// end on one), for a request for help (the machine's own usage text where it
// has one, else the help screen; exit 0), or for a tail too long or an
// argument that is not a valid index (UsageScreen).
void StartRun();
// --help, -h, and where options begin with "/" too (platform/config.h) also
// /?, /h, -? and /help, those in any case.
bool IsHelpRequest(const ShortStr* arg);
bool IsVersionRequest(const ShortStr* arg);

enum class ListView : uint8_t { kNone, kNext, kList };
// --next or --list, and /N or /L, all in any case, where options begin with
// "/" too.
ListView ViewRequested(const ShortStr* arg);

// The first run of characters above 20h in tail; every byte from 00h to 20h
// separates. Empty when there is none.
ShortStr FirstArgument(const ShortStr* tail);
// The next such run from tail->ch[*at] on; *at is left right after it.
ShortStr TailWord(const ShortStr* tail, uint8_t* at);
// True when the whole of arg is an optional "+" or "-", then decimal digits or
// "$" and hexadecimal digits, and its exact value lies in 1..32766.
bool ParseIndexArgument(const ShortStr* arg, int16_t* value);
