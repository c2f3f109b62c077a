// The scenarios of support/cross_scenario.h run through rotline.exe under
// Wine beside the Linux build: each scenario's folder is made for the Linux
// runs, taken down, and made again at the same path for the Windows runs, so
// that a path that names the folder reads the same on both builds' screens.
#include <gtest/gtest.h>

#include "harness/winbuild.h"
#include "support/run_place.h"

namespace {

std::vector<BuildEnd> RunOnWindows(const CrossScenario& declared, const std::string& at) {
    RunPlace place(ROTLINE_BIN, {"", "", "", "rotline.exe"}, at);
    return RunScenarioInPlace(declared, place, IndexOffsetOf(ROTLINE_BIN, true), "Windows",
                              "rotline.exe", [](RunPlace& p, const std::vector<std::string>& args) {
                                  RunOptions options;
                                  options.cwd = p.RunDir();
                                  options.args = args;
                                  options.env = p.Environment();
                                  RunResult result = RunLaunched(p.Exe(), options);
                                  TakeAwayMovedAside(p.ProgramDir());
                                  return result;
                              });
}

std::vector<CrossEnds> RunUnderWine(const std::vector<CrossScenario>& scenarios) {
    std::vector<CrossEnds> ends(scenarios.size());
    const uint64_t linuxIndex = IndexOffsetOf(ROTLINE_LINUX_BIN, false);
    ScratchDir folders;
    for (size_t i = 0; i < scenarios.size(); i++) {
        const std::string at = folders.file(std::to_string(i));
        ends[i].onLinux = RunScenarioOnLinux(scenarios[i], ROTLINE_LINUX_BIN, linuxIndex, at);
        ends[i].other = RunOnWindows(scenarios[i], at);
        ends[i].compared = scenarios[i].notComparedOnWindows.empty();
    }
    return ends;
}

} // namespace

const CrossRunner kCrossRunner = {kShownByWindows, RunUnderWine};
