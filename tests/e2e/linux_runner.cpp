// The declarative cases of support/cross_scenario.h run by the Linux build alone.
#include <gtest/gtest.h>

#include "support/cross_scenario.h"
#include "support/run_place.h"

namespace {

// No other build: each case's expectations are checked on the Linux ends alone.
std::vector<CrossEnds> RunLinuxAlone(const std::vector<CrossScenario>& scenarios) {
    static const IndexPlace place = FindIndexPlace(ROTLINE_BIN);
    EXPECT_TRUE(place.found);
    std::vector<CrossEnds> ends(scenarios.size());
    for (size_t i = 0; i < scenarios.size(); i++)
        ends[i].onLinux = RunScenarioOnLinux(scenarios[i], ROTLINE_BIN, place.offset);
    return ends;
}

} // namespace

const CrossRunner kCrossRunner = {{}, RunLinuxAlone};
