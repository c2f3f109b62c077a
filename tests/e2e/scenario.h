// One run of the built rotline as a user makes it: its own copy of the program
// (it rewrites itself), the list in the current directory, the target file in
// the directory that RL names, and the screen it leaves behind.
#pragma once

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "catalogue_texts.h"
#include "support/golden.h"
#include "support/run.h"
#include "support/scratch.h"
#include "support/screendump.h"
#include "target_file.h"

inline constexpr int kExitDone = 0;
inline constexpr int kExitFatal = 1;
inline constexpr int kExitUsage = 2;
inline constexpr int kExitNotStored = 3;

// The Wine tests build the same scenarios with the Windows program under its own
// name, and run each through both builds (tests/win/harness/twin.h).
#if !defined(ROTLINE_PROGRAM_NAME)
#define ROTLINE_PROGRAM_NAME "rotline"
#endif
class Scenario;
#if defined(ROTLINE_SCENARIO_RUNNER)
RunResult ROTLINE_SCENARIO_RUNNER(const Scenario& s, const RunOptions& options);
#endif

class Scenario {
  public:
    // The test build by default, whose hooks give the screen; the program as it
    // ships (ROTLINE_SHIPPED_BIN) for a test that looks at files and exit codes.
    explicit Scenario(const std::string& program_ = ROTLINE_BIN) : program(program_) {
        CopyFile(program, Exe());
        chmod(Exe().c_str(), 0755);
        std::filesystem::create_directory(DataDir());
        env["RL"] = DataDir();
        env["ROTLINE_SCREEN_DUMP"] = dir.file("screen.dump");
    }

    std::string Exe() const {
        return dir.file(ROTLINE_PROGRAM_NAME);
    }
    std::string ListPath() const {
        return dir.file(kListFileName);
    }
    std::string DataDir() const {
        return dir.file("data");
    }
    std::string TargetPath() const {
        return DataDir() + "/" + kTargetFileName;
    }

    void WriteList(const std::string& bytes) const {
        WriteWholeFile(ListPath(), bytes);
    }
    void WriteTarget(const std::string& bytes) const {
        WriteWholeFile(TargetPath(), bytes);
    }
    std::string Target() const {
        return ReadWholeFile(TargetPath());
    }
    std::string ExeBytes() const {
        return ReadWholeFile(Exe());
    }

    RunResult Run(const std::vector<std::string>& args = {}, int timeoutSeconds = 20) {
        std::filesystem::remove(dir.file("screen.dump"));
        RunOptions options;
        options.cwd = dir.path();
        options.args = args;
        options.env = env;
        options.timeoutSeconds = timeoutSeconds;
#if defined(ROTLINE_SCENARIO_RUNNER)
        return ROTLINE_SCENARIO_RUNNER(*this, options);
#else
        return RunProgram(Exe(), options);
#endif
    }

    bool HasScreen() const {
        return FileExists(dir.file("screen.dump"));
    }
    ScreenDump Screen() const {
        return ParseScreenDump(ReadWholeFile(dir.file("screen.dump")));
    }

    // The build the scenario's program is a copy of.
    const std::string program;
    ScratchDir dir;
    // The whole environment of the run; RL and the screen dump hook to start with.
    std::map<std::string, std::string> env;
};

// The run ended with this exit code on this screen, cell for cell.
inline testing::AssertionResult EndsOn(const Scenario& s, const RunResult& r, int exitCode,
                                       const ScreenDump& screen) {
    if (r.exitCode != exitCode)
        return testing::AssertionFailure() << "exit code " << r.exitCode << ", output " << r.out;
    if (!s.HasScreen())
        return testing::AssertionFailure() << "no screen dump";
    return SameScreen(s.Screen(), screen);
}

// The run ended on the error screen with exactly this message on row 2.
inline testing::AssertionResult ShowsError(const Scenario& s, const RunResult& r,
                                           const std::string& message) {
    return EndsOn(s, r, kExitFatal, ErrorScreen(message));
}

// The run ended on the help screen.
inline testing::AssertionResult ShowsUsage(const Scenario& s, const RunResult& r) {
    return EndsOn(s, r, kExitUsage, GoldenScreen("usage"));
}

// The run ended on the completion screen with the index stored.
inline testing::AssertionResult ShowsCompletion(const Scenario& s, const RunResult& r) {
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
