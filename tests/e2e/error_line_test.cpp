// The line on standard error that says how a run ended, for a reader who does
// not see the screen: a pipe or a file for standard output, or both on one
// terminal, where the screen says it and the line comes only for exit 3.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "scenario.h"
#include "support/tmux.h"

namespace {

const std::string kSkipped = " (lines that are empty or begin with ; or a blank are skipped)\n";
const std::string kRange = "' (the index of a line is 1..32766, or $ and hex digits)\n";

std::string NotStoredLine(const Scenario& s) {
    return "rotline: the line was written, but its position in the list could not be stored in " +
           std::filesystem::canonical(s.Exe()).string() +
           ": it is read-only; the next run writes the same line again\n";
}

// A shell command in the scenario's directory, with its RL; what the command
// writes on descriptor 3 comes back.
std::string InScenarioShell(const Scenario& s, const std::string& command) {
    return ShellOutput("exec 3>&1 >/dev/null 2>&1; cd " + ShellQuoted(s.RunDir()) +
                       " && export RL=" + ShellQuoted(s.env.at("RL")) + "; " + command);
}

// A list (none for nullptr) and a target, the program file read-only or not.
testing::AssertionResult FillPlace(Scenario* s, const char* list, bool readOnlyProgram) {
    if (list != nullptr)
        s->WriteList(list);
    s->WriteTarget(MakeTargetRecord());
    if (readOnlyProgram && chmod(s->Exe().c_str(), 0555) != 0)
        return testing::AssertionFailure() << "chmod failed";
    return testing::AssertionSuccess();
}

} // namespace

TEST(ErrorLine, EveryEndButSuccessSaysWhatHappened) {
    struct Case {
        const char* what;
        const char* list; // nullptr: no list file
        std::vector<std::string> args;
        bool readOnlyProgram;
        int exitCode;
        std::string line; // "stored": the line for exit 3
    } cases[] = {
        {"done", "alpha\r\n", {}, false, kExitDone, ""},
        {"error", nullptr, {}, false, kExitFatal, "rotline: Error opening: ROTLINE.LST\n"},
        {"bad argument",
         "alpha\r\n",
         {"0"},
         false,
         kExitUsage,
         "rotline: invalid argument '0" + kRange},
        {"bytes a terminal takes for controls",
         "alpha\r\n",
         {"caf\xC3\xA9\x7F"},
         false,
         kExitUsage,
         "rotline: invalid argument 'caf\\xC3\\xA9\\x7F" + kRange},
        {"only the first argument counts",
         "alpha\r\n",
         {"12x", "3"},
         false,
         kExitUsage,
         "rotline: invalid argument '12x" + kRange},
        {"no usable line",
         "; comment\r\n  blank\r\n\r\n",
         {},
         false,
         kExitUsage,
         "rotline: no usable line in ROTLINE.LST" + kSkipped},
        {"no usable line, a valid index",
         "",
         {"7"},
         false,
         kExitUsage,
         "rotline: no usable line in ROTLINE.LST" + kSkipped},
        {"position not stored", "alpha\r\n", {}, true, kExitNotStored, "stored"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Scenario s;
        ASSERT_TRUE(FillPlace(&s, c.list, c.readOnlyProgram));
        RunResult r = s.RunApart(c.args);
        EXPECT_EQ(r.exitCode, c.exitCode);
        EXPECT_FALSE(r.out.empty());
        EXPECT_EQ(r.err, c.line == "stored" ? NotStoredLine(s) : c.line);
    }
}

// The report as the screen gives it, then the file, its full path and the reason.
TEST(ErrorLine, ARunTimeErrorRepeatsItsReportAndNamesTheFile) {
    Scenario s;
    ASSERT_TRUE(FillPlace(&s, "alpha\r\n", false));
    s.env["ROTLINE_FAULT"] = "2:30"; // the first test for the list's end
    RunResult r = s.RunApart();
    EXPECT_EQ(r.exitCode, 30);
    const std::string head = "Runtime error 030 at ";
    ASSERT_GE(r.out.size(), head.size() + 11);
    std::string report = r.out.substr(r.out.size() - head.size() - 11);
    ASSERT_EQ(report.rfind(head, 0), 0u) << r.out;
    EXPECT_EQ(r.err, "rotline: " + report.substr(0, report.size() - 2) + " reading ROTLINE.LST (" +
                         std::filesystem::canonical(s.ListPath()).string() + "): read fault\n");
}

TEST(ErrorLine, AScreenThatCannotBeWrittenIsReportedAndNeverEndsInZero) {
    Scenario s;
    ASSERT_TRUE(FillPlace(&s, "alpha\r\n", false));
    const std::string noSpace =
        "rotline: cannot write the screen to standard output: no space left on the device\n";
    const std::string intoFullDisk = "./rotline 2>&3 >/dev/full; echo rc=$? >&3";
    EXPECT_EQ(InScenarioShell(s, intoFullDisk), noSpace + "rc=4\n");
    // The run's own end keeps its code, and what the screen would have said is said.
    std::filesystem::remove(s.ListPath());
    EXPECT_EQ(InScenarioShell(s, intoFullDisk),
              noSpace + "rotline: Error opening: ROTLINE.LST\nrc=1\n");
    // A reader that has gone away chose not to read on: no failure.
    s.WriteList("alpha\r\n");
    EXPECT_EQ(InScenarioShell(s, "(sleep 0.2; ./rotline 2>&3; echo rc=$? >&3) | true"), "rc=0\n");
}

TEST(ErrorLine, OnOneTerminalOnlyWhatTheScreenDoesNotSay) {
    struct Case {
        const char* what;
        const char* list;
        bool readOnlyProgram;
        std::string before, after; // around ./rotline in the shell's command
        std::string line; // "stored": the line for exit 3; on the row above the exit code's
        size_t rcRow;
    } cases[] = {
        {"error", nullptr, false, "", "", "", 4},
        {"help", "; none\r\n", false, "", "", "", 20},
        {"a run-time error", "alpha\r\n", false, "ROTLINE_FAULT=2:30", "", "", 1},
        {"position not stored", "alpha\r\n", true, "", "", "stored", 6},
        {"screen into a pipe", nullptr, false, "", "| cat >/dev/null",
         "rotline: Error opening: ROTLINE.LST", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Scenario s;
        ASSERT_TRUE(FillPlace(&s, c.list, c.readOnlyProgram));
        TmuxPane pane(200, 40,
                      "cd " + ShellQuoted(s.RunDir()) + " && " + c.before + " RL=" +
                          ShellQuoted(s.env.at("RL")) + " ./rotline " + c.after + "; echo rc=$?");
        ASSERT_TRUE(pane.done());
        std::vector<std::string> rows = pane.Rows();
        ASSERT_GT(rows.size(), c.rcRow);
        EXPECT_EQ(rows[c.rcRow].rfind("rc=", 0), 0u) << rows[c.rcRow];
        std::string line = c.line == "stored" ? NotStoredLine(s) : c.line;
        size_t lines = 0;
        for (const std::string& row : rows)
            lines += row.rfind("rotline: ", 0) == 0;
        EXPECT_EQ(lines, line.empty() ? 0u : 1u);
        if (!line.empty()) {
            EXPECT_EQ(rows[c.rcRow - 1] + "\n", line.back() == '\n' ? line : line + "\n");
        }
    }
}
