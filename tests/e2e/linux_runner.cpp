// The end-to-end scenarios, and the declarative cases of support/cross_scenario.h,
// run by the Linux build alone.
#include <map>
#include <string>

#include "scenario.h"
#include "support/cross_scenario.h"

namespace {

RunResult RunOnLinux(const Scenario& s, const RunOptions& options) {
    return RunProgram(s.Exe(), options);
}

const IndexPlace& IndexPlaceOf(const std::string& program) {
    static std::map<std::string, IndexPlace> places;
    auto found = places.find(program);
    if (found == places.end())
        found = places.emplace(program, FindIndexPlace(program)).first;
    return found->second;
}

void StoreIndexOnLinux(const Scenario& s, uint16_t value) {
    const IndexPlace& place = IndexPlaceOf(s.program);
    ASSERT_TRUE(place.found);
    s.StoreIndex(place.offset, value);
}

// No other build: each case's expectations are checked on the Linux ends alone.
std::vector<CrossEnds> RunLinuxAlone(const std::vector<CrossScenario>& scenarios) {
    const IndexPlace& place = IndexPlaceOf(ROTLINE_BIN);
    EXPECT_TRUE(place.found);
    std::vector<CrossEnds> ends(scenarios.size());
    for (size_t i = 0; i < scenarios.size(); i++)
        ends[i].onLinux = RunScenarioOnLinux(scenarios[i], ROTLINE_BIN, place.offset);
    return ends;
}

} // namespace

const ScenarioRunner kScenarioRunner = {"rotline", false, RunOnLinux, StoreIndexOnLinux};
const CrossRunner kCrossRunner = {{}, RunLinuxAlone};
