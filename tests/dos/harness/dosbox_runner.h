// The scenarios of support/cross_scenario.h run through ROTLINE.EXE under
// DOSBox, beside the Linux build.
#pragma once

#include <string>
#include <vector>

#include "support/cross_scenario.h"
#include "support/run_place.h"
#include "support/target_record.h"

// Every scenario through both builds; the DOS runs share one DOSBox session of
// the given machine type.
std::vector<CrossEnds> RunUnderDosBox(const std::vector<CrossScenario>& scenarios,
                                      const std::string& machine = "svga_s3");

// DOS has no file permissions, and its standard output never carries the screen.
inline constexpr Shown kShownByDos = {false, false};
