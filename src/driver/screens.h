// The three screens on which every run ends. None of them returns.
#pragma once

#include "common/shortstr.h"

// Exit codes of the program's own ends.
inline constexpr uint8_t kExitDone = 0;
inline constexpr uint8_t kExitFatal = 1;
inline constexpr uint8_t kExitUsage = 2;
inline constexpr uint8_t kExitIndexNotStored = 3;
inline constexpr uint8_t kExitOutputFailed = 4;

// The line was written; exit 0, or 3 when the next index could not be stored.
[[noreturn]] void CompletionScreen();
// The help screen: an invalid argument, or a list without a usable line.
[[noreturn]] void UsageScreen();
// The same screen asked for: exit 0.
[[noreturn]] void HelpScreen();
// One error line carrying message, cut so that the row holds at most 255 characters.
[[noreturn]] void FatalError(ShortStr message);
