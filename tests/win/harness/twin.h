// The end-to-end scenarios (tests/e2e/scenario.h) built with rotline.exe, and
// every run of one made twice: by rotline.exe under Wine in the scenario's own
// folder, and by the Linux build in a twin folder that holds the same files.
// Both must end with the same exit code, the same screen (cells and cursor),
// the same files byte for byte, the same stored index and the same output (the
// comparison of support/cross_scenario.h); the Windows run is what the
// scenario's own checks then look at.
//
// The Windows program gets its command line through the suite's launcher
// (harness/winbuild.h). An image a run moved aside is checked and removed
// after the run, so that the scenario finds the folder the Linux build leaves.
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
