// The declarative cases of every build, beside the Linux build, on the
// FreeDOS kernel under QEMU. Where the machine cannot run here, each test is
// skipped with one line that says why (the environment below).
#include <gtest/gtest.h>

#include "harness/dos_runner.h"
#include "harness/freedos.h"

namespace {

std::vector<CrossEnds> RunScenarios(const std::vector<CrossScenario>& scenarios) {
    FreeDos dos;
    return RunOnDosMachine(scenarios, dos);
}

class FreeDosPresent : public testing::Environment {
  public:
    void SetUp() override {
        const std::string why = WhyNoFreeDos();
        if (!why.empty())
            GTEST_SKIP() << "FreeDOS tests skipped: " << why;
    }
};

[[maybe_unused]] testing::Environment* const kPresent =
    testing::AddGlobalTestEnvironment(new FreeDosPresent);

} // namespace

const CrossRunner kCrossRunner = {kShownByDos, RunScenarios};
