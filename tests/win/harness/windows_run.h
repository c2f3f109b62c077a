// A Windows case's run of rotline.exe under Wine, in a scenario's folder
// (tests/e2e/scenario.h) with its environment: the program gets its command
// line through the suite's launcher (harness/winbuild.h). What a run moved
// aside is left where it is, for the case to look at.
#pragma once

#include "e2e/scenario.h"

// One run of program (the scenario's own or a copy of it); asNobody as in WinRun.
RunResult RunOnWindows(const Scenario& s, const std::string& program,
                       const std::vector<std::string>& args = {}, bool asNobody = false);

// The "rotline: " line of what a run printed, without its line end; "" for none.
std::string EndLine(const std::string& out);
