// The scenarios of support/cross_scenario.h run through ROTLINE.EXE on a DOS
// machine (DOSBox, or FreeDOS under QEMU), beside the Linux build.
#pragma once

#include <string>
#include <vector>

#include "harness/dosmachine.h"
#include "support/cross_scenario.h"
#include "support/run_place.h"
#include "support/target_record.h"

// Every scenario through both builds; the DOS runs of each run share one
// session of the machine, each scenario in a folder of its own.
std::vector<CrossEnds> RunOnDosMachine(const std::vector<CrossScenario>& scenarios,
                                       DosMachine& dos);

// Every scenario under DOSBox of the given machine type, beside the Linux build.
std::vector<CrossEnds> RunUnderDosBox(const std::vector<CrossScenario>& scenarios,
                                      const std::string& machine = "svga_s3");

// DOS has no file permissions, and its standard output never carries the screen.
inline constexpr Shown kShownByDos = {false, false};
