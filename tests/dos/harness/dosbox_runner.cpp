// The declarative cases of every build, beside the Linux build, under DOSBox.
#include "harness/dos_runner.h"
#include "harness/dosbox.h"

std::vector<CrossEnds> RunUnderDosBox(const std::vector<CrossScenario>& scenarios,
                                      const std::string& machine) {
    DosBox dos(machine);
    return RunOnDosMachine(scenarios, dos);
}

namespace {

std::vector<CrossEnds> RunScenarios(const std::vector<CrossScenario>& scenarios) {
    return RunUnderDosBox(scenarios);
}

} // namespace

const CrossRunner kCrossRunner = {kShownByDos, RunScenarios};
