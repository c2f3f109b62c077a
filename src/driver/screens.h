// The three screens on which every run ends. None of them returns.
#pragma once

#include "common/shortstr.h"
#include "platform/results.h"

// The screen a run draws on: the cursor hidden, light grey, cleared. A run
// prepares it at its start, every screen again as it begins.
void PrepareRunScreen();
// The line was written; exit 0, or 3 when the next index could not be stored.
[[noreturn]] void CompletionScreen();
// The help screen: an invalid argument, or a list without a usable line.
[[noreturn]] void UsageScreen();
// The same screen asked for: exit 0.
[[noreturn]] void HelpScreen();
// One error line carrying message, cut so that the row holds at most 255 characters.
[[noreturn]] void FatalError(const ShortStr& message);
