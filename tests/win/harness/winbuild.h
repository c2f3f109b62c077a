// rotline.exe beside the Linux build: where each keeps its index, and a run
// of rotline.exe as the tests make it.
#pragma once

#include <cstdint>
#include <string>

#include "harness/wine.h"
#include "support/cross_scenario.h"
#include "support/run.h"

// Windows shows all that Linux does: permissions, and the screen as text in a pipe.
inline constexpr Shown kShownByWindows = {true, true};

// Where a build's file keeps its index: a PE file's onWindows, else an ELF one's.
uint64_t IndexOffsetOf(const std::string& build, bool onWindows);

// One run of program under Wine through the suite's launcher: its name, a
// blank and the arguments joined by blanks, as the Linux build's command tail
// is made, each byte the character it is in the OEM code page (Wine would
// quote an argument with a blank or a tab, and take bytes for UTF-8). asNobody
// as in WinRun. Its exit code, and its standard output and error together.
// The program ends its lines in CR LF, as Windows' own do: they come as LF
// alone, so that what it prints reads as the Linux build's does.
RunResult RunLaunched(const std::string& program, const RunOptions& options, bool asNobody = false);
// The same, the output as the program wrote it.
RunResult RunLaunchedAsWritten(const std::string& program, const RunOptions& options,
                               bool asNobody = false);

// The names of what runs moved aside in folder (the images they replaced).
std::vector<std::string> MovedAside(const std::string& folder);
// The image a run moved aside beside the program in folder, which Wine cannot
// remove while it runs: at most one (a failure otherwise), and it goes, as a
// system that removes a running image would have removed it.
void TakeAwayMovedAside(const std::string& folder);
