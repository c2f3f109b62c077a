// The scenarios of support/cross_scenario.h run through rotline.exe under
// Wine beside the Linux build: each scenario's folder is made for the Linux
// runs, taken down, and made again at the same path for the Windows runs, so
// that a path that names the folder reads the same on both builds' screens.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "harness/winbuild.h"
#include "support/run_place.h"

namespace {

std::vector<BuildEnd> RunOnWindows(const CrossScenario& declared, const std::string& at) {
    RunPlace place(ROTLINE_BIN, {"", "", "", "rotline.exe"}, at);
    const CrossScenario s = PlacedIn(declared, place.dir.path());
    LayOutScenario(s, place.dir.path());
    const uint64_t indexOffset = IndexOffsetOf(ROTLINE_BIN, true);
    if (s.index)
        PutStoredIndex(place.Exe(), indexOffset, static_cast<uint16_t>(*s.index));
    if (s.programReadOnly)
        chmod(place.Exe().c_str(), 0555);
    place.env["ROTLINE_TEST_VIDEO"] = s.hostedVideo;
    if (s.targetDir)
        place.env["RL"] = *s.targetDir;
    else
        place.env.erase("RL");
    if (s.traced)
        place.env["ROTLINE_FAULT_TRACE"] = place.TracePath();
    for (const auto& [name, value] : s.env)
        place.env[name] = value;
    std::vector<BuildEnd> ends;
    for (size_t run = 0; run < RunsOf(s); run++) {
        if (run > 0)
            LayOutRun(s.then[run - 1], place.dir.path());
        const std::string before = place.ExeBytes();
        RunOptions options;
        options.cwd = place.RunDir();
        options.args = run == 0 ? s.args : s.then[run - 1].args;
        options.env = place.Environment();
        WinEnd result = RunLaunched(place.Exe(), options);
        TakeAwayMovedAside(place.ProgramDir());

        BuildEnd end;
        end.build = "Windows";
        end.exitCode = result.exitCode;
        if (place.HasScreen())
            end.screen = place.Screen();
        end.files = ReadFolder(place.dir.path(), {"rotline.exe"});
        end.storedIndex = StoredIndexOf(place.Exe(), indexOffset);
        end.programUnchanged = place.ExeBytes() == before;
        end.output = result.out;
        end.folder = place.dir.path();
        if (s.traced)
            end.trace = place.Trace();
        ends.push_back(std::move(end));
    }
    return ends;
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
