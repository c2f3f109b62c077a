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
        return dir.file(Msg("MsgLineListName"));
    }
    std::string DataDir() const {
        return dir.file("data");
    }
    std::string TargetPath() const {
        return DataDir() + "/" + Msg("MsgTargetFileName");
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

// length cells from column 0 of row onwards, across row ends as video memory runs.
inline std::string ShownText(const ScreenDump& screen, int row, size_t length) {
    std::string s;
    size_t first = static_cast<size_t>(row) * static_cast<size_t>(screen.columns);
    for (size_t i = 0; i < length && 2 * (first + i) < screen.cells.size(); i++)
        s += static_cast<char>(screen.cells[2 * (first + i)]);
    return s;
}

// Row 2 of the screen as far as the expected text reaches; blanks behind it too.
inline std::string ShownErrorRow(const ScreenDump& screen) {
    std::string row = ShownText(screen, 2, 255 + 2 * static_cast<size_t>(screen.columns));
    size_t end = row.find_last_not_of(' ');
    return end == std::string::npos ? "" : row.substr(0, end + 1);
}

// The run ended on the error screen with exactly this message on row 2.
inline testing::AssertionResult ShowsError(const Scenario& s, const RunResult& r,
                                           const std::string& message) {
    if (r.exitCode != kExitFatal)
        return testing::AssertionFailure() << "exit code " << r.exitCode << ", output " << r.out;
    if (!s.HasScreen())
        return testing::AssertionFailure() << "no screen dump";
    ScreenDump screen = s.Screen();
    std::string expected = ErrorRow(message);
    std::string shown = ShownText(screen, 2, expected.size() + 1);
    if (shown != expected + " ")
        return testing::AssertionFailure()
               << "row 2 shows\n[" << shown << "]\nexpected\n[" << expected << "]";
    if (ShownText(screen, 0, TitleRow().size()) != TitleRow())
        return testing::AssertionFailure() << "no title row";
    return testing::AssertionSuccess();
}

// The run ended on the help screen.
inline testing::AssertionResult ShowsUsage(const Scenario& s, const RunResult& r) {
    if (r.exitCode != kExitUsage)
        return testing::AssertionFailure() << "exit code " << r.exitCode << ", output " << r.out;
    if (!s.HasScreen())
        return testing::AssertionFailure() << "no screen dump";
    if (ShownText(s.Screen(), 2, Msg("MsgUsage01").size()) != Msg("MsgUsage01"))
        return testing::AssertionFailure() << "row 2 is not the help screen's";
    return testing::AssertionSuccess();
}

// The run ended on the completion screen with the index stored.
inline testing::AssertionResult ShowsCompletion(const Scenario& s, const RunResult& r) {
    if (r.exitCode != kExitDone)
        return testing::AssertionFailure() << "exit code " << r.exitCode << ", output " << r.out;
    if (!s.HasScreen())
        return testing::AssertionFailure() << "no screen dump";
    if (ShownText(s.Screen(), 4, Msg("MsgDoneNote").size()) != Msg("MsgDoneNote"))
        return testing::AssertionFailure() << "row 4 is not the completion screen's";
    return testing::AssertionSuccess();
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
