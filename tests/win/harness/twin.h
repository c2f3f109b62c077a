// The end-to-end scenarios (tests/e2e/scenario.h) built with rotline.exe, and
// every run of one made twice: by rotline.exe under Wine in the scenario's own
// folder, and by the Linux build in a twin folder that holds the same files.
// Both must end with the same exit code, the same screen (cells and cursor),
// the same files byte for byte, the same stored index and the same output; the
// Windows run is what the scenario's own checks then look at.
//
// The Windows program gets its command line through the suite's launcher: its
// name, a blank and the arguments joined by blanks, as the Linux build's
// command tail is made, each byte the character it is in the OEM code page
// (Wine would quote an argument with a blank or a tab, and take bytes for UTF-8).
// An image a run moved aside, which Wine cannot remove while it runs, is
// checked (at most one, and the program in place whole) and removed after the
// run, as a system that removes a running image would have removed it, so
// that the scenario finds the folder the Linux build leaves.
#pragma once

#include "e2e/scenario.h"

RunResult RunOnBothBuilds(const Scenario& s, const RunOptions& options);
// The index stored in the scenario's rotline.exe and in its Linux twin.
void StoreIndexOnBothBuilds(const Scenario& s, uint16_t value);

// One run by Windows alone of program (the scenario's own or a copy of it),
// with the scenario's environment and in its folder, its command line made by
// the launcher; what the run moved aside is left where it is. asNobody as in
// WinRun.
RunResult RunOnWindows(const Scenario& s, const std::string& program,
                       const std::vector<std::string>& args = {}, bool asNobody = false);
