// One run of the built rotline as a user makes it, and the ends it may come to.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "catalogue_texts.h"
#include "support/golden.h"
#include "support/run_place.h"
#include "support/target_record.h"

inline constexpr int kExitDone = 0;
inline constexpr int kExitFatal = 1;
inline constexpr int kExitUsage = 2;
inline constexpr int kExitNotStored = 3;

// The shared run place under the name the end-to-end tests know it by: the
// target in a directory of its own that RL names.
class Scenario : public RunPlace {
  public:
    // The test build by default, whose hooks give the screen; the program as it
    // ships (ROTLINE_SHIPPED_BIN) for a test that looks at files and exit codes.
    explicit Scenario(const std::string& program_ = ROTLINE_BIN)
        : RunPlace(program_, ScenarioLayout(program_)), program(program_) {}

    // The build the scenario's program is a copy of.
    const std::string program;

  private:
    // A Windows build's copy is named as Windows finds a program.
    static PlaceLayout ScenarioLayout(const std::string& program) {
        PlaceLayout layout;
        const std::string exe = ".exe";
        if (program.size() > exe.size() &&
            program.compare(program.size() - exe.size(), exe.size(), exe) == 0)
            layout.exeName += exe;
        return layout;
    }
};

// The run ended with this exit code on this screen, cell for cell.
inline testing::AssertionResult EndsOn(const RunPlace& s, const RunResult& r, int exitCode,
                                       const ScreenDump& screen) {
    if (r.exitCode != exitCode)
        return testing::AssertionFailure() << "exit code " << r.exitCode << ", output " << r.out;
    if (!s.HasScreen())
        return testing::AssertionFailure() << "no screen dump";
    return SameScreen(s.Screen(), screen);
}

// The run ended on the error screen with exactly this message on row 2.
inline testing::AssertionResult ShowsError(const RunPlace& s, const RunResult& r,
                                           const std::string& message) {
    return EndsOn(s, r, kExitFatal, ErrorScreen(message));
}

// The run ended on the help screen.
inline testing::AssertionResult ShowsUsage(const RunPlace& s, const RunResult& r) {
    return EndsOn(s, r, kExitUsage, GoldenScreen("usage"));
}

// The run ended on the completion screen with the index stored.
inline testing::AssertionResult ShowsCompletion(const RunPlace& s, const RunResult& r) {
    return EndsOn(s, r, kExitDone, GoldenScreen("completion"));
}

// Two files' bytes compared without printing them: the first difference is shown.
inline testing::AssertionResult SameBytes(const std::string& shown, const std::string& expected) {
    if (shown == expected)
        return testing::AssertionSuccess();
    size_t at = 0;
    while (at < shown.size() && at < expected.size() && shown[at] == expected[at])
        at++;
    auto byteAt = [](const std::string& s, size_t i) {
        return i < s.size() ? std::to_string(static_cast<uint8_t>(s[i])) : std::string("end");
    };
    return testing::AssertionFailure()
           << "sizes " << shown.size() << " and " << expected.size()
           << ", first difference at offset " << at << ": " << byteAt(shown, at) << " instead of "
           << byteAt(expected, at);
}
