// The end-to-end scenarios run by the Linux build alone.
#include <map>
#include <string>

#include "scenario.h"

namespace {

RunResult RunOnLinux(const Scenario& s, const RunOptions& options) {
    return RunProgram(s.Exe(), options);
}

void StoreIndexOnLinux(const Scenario& s, uint16_t value) {
    static std::map<std::string, IndexPlace> places;
    auto found = places.find(s.program);
    if (found == places.end())
        found = places.emplace(s.program, FindIndexPlace(s.program)).first;
    ASSERT_TRUE(found->second.found);
    s.StoreIndex(found->second.offset, value);
}

} // namespace

const ScenarioRunner kScenarioRunner = {"rotline", false, RunOnLinux, StoreIndexOnLinux};
