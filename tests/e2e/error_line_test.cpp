// The line on standard error that says how a run ended and why: for a reader
// who does not see the screen (a pipe or a file for standard output), and on
// one terminal with the screen, right below it.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "scenario.h"
#include "support/lock_holder.h"
#include "support/tmux.h"

namespace {

const std::string kSkipped = " (lines that are empty or begin with ; or a blank are skipped)\n";
const std::string kRange = "' (the index of a line is 1..32766, or $ and hex digits)\n";

std::string NotStoredLine(const Scenario& s) {
    const std::string exe = std::filesystem::canonical(s.Exe()).string();
    return "rotline: the line was written, but its position in the list could not be stored in " +
           exe +
           ": it is read-only; the next run writes the same line again (it is yours: chmod u+w " +
           exe + ")\n";
}

// The line that says the list could not be opened, in the scenario's directory.
std::string NoListLine(const Scenario& s) {
    return "rotline: cannot open " + s.ListPath() + ": No such file or directory\n";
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
        {"error", nullptr, {}, false, kExitFatal, "no list"},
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
        {"no usable line", "; comment\r\n  blank\r\n\r\n", {}, false, kExitUsage, "usable"},
        {"no usable line, a valid index", "", {"7"}, false, kExitUsage, "usable"},
        {"position not stored", "alpha\r\n", {}, true, kExitNotStored, "stored"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Scenario s;
        ASSERT_TRUE(FillPlace(&s, c.list, c.readOnlyProgram));
        RunResult r = s.RunApart(c.args);
        EXPECT_EQ(r.exitCode, c.exitCode);
        EXPECT_FALSE(r.out.empty());
        std::string line = c.line == "stored"    ? NotStoredLine(s)
                           : c.line == "no list" ? NoListLine(s)
                           : c.line == "usable"
                               ? "rotline: no usable line in " + s.ListPath() + kSkipped
                               : c.line;
        EXPECT_EQ(r.err, line);
    }
}

// Each cause of a failure its own line: the file by its full path as the system
// spells it, the step, and the system's own reason or what the program found.
TEST(ErrorLine, EachFailureNamesItsFileTheStepAndTheReason) {
    const uid_t kNobody = 65534;
    struct Case {
        const char* what;
        // Sets the place up; returns RL, or "" to leave RL as the scenario has it.
        std::function<std::string(Scenario&)> setUp;
        std::function<std::string(const Scenario&)> line;
        bool asNobody = false;
    } cases[] = {
        {"no directory", [](Scenario& s) { return s.dir.file("nowhere"); },
         [](const Scenario& s) {
             return "cannot open " + s.dir.file("nowhere") + "/STORE.DAT: the directory " +
                    s.dir.file("nowhere") + " does not exist";
         }},
        {"no file",
         [](Scenario& s) {
             std::filesystem::remove(s.TargetPath());
             return std::string();
         },
         [](const Scenario& s) {
             return "cannot open " + s.TargetPath() + ": No such file or directory";
         }},
        {"a directory in the file's place",
         [](Scenario& s) {
             std::filesystem::remove(s.TargetPath());
             std::filesystem::create_directory(s.TargetPath());
             return std::string();
         },
         [](const Scenario& s) { return "cannot open " + s.TargetPath() + ": it is a directory"; }},
        {"a backslash, and the name in the case the directory has",
         [](Scenario& s) {
             std::filesystem::remove(s.TargetPath());
             WriteWholeFile(s.DataDir() + "/store.dat", MakeTargetRecord(511));
             return s.dir.path() + "\\data";
         },
         [](const Scenario& s) {
             return "cannot update " + s.DataDir() +
                    "/store.dat: its record's version is 511, below the lowest taken, 512";
         }},
        {"too short for a record",
         [](Scenario& s) {
             s.WriteTarget(MakeTargetRecord().substr(0, 6330));
             return std::string();
         },
         [](const Scenario& s) {
             return "cannot read " + s.TargetPath() +
                    ": it is 6330 bytes, too short for a record of 6331";
         }},
        {"an old version",
         [](Scenario& s) {
             s.WriteTarget(MakeTargetRecord(511));
             return std::string();
         },
         [](const Scenario& s) {
             return "cannot update " + s.TargetPath() +
                    ": its record's version is 511, below the lowest taken, 512";
         }},
        {"no variable", [](Scenario&) { return std::string("-"); },
         [](const Scenario&) {
             return std::string("cannot find STORE.DAT: the environment variable RL is not set; "
                                "it names the directory that holds it");
         }},
        {"no permission",
         [](Scenario& s) {
             chmod(s.TargetPath().c_str(), 0600);
             return std::string();
         },
         [](const Scenario& s) { return "cannot open " + s.TargetPath() + ": Permission denied"; },
         true},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.asNobody && geteuid() != 0)
            continue; // the user's own file would be theirs to read
        Scenario s;
        ASSERT_TRUE(FillPlace(&s, "alpha\r\n", false));
        std::string rl = c.setUp(s);
        if (rl == "-")
            s.env.erase("RL");
        else if (!rl.empty())
            s.env["RL"] = rl;
        std::string before = FileExists(s.TargetPath()) ? ReadWholeFile(s.TargetPath()) : "";
        RunResult r;
        if (c.asNobody) {
            // The scenario's directories open to that user, the target not.
            for (const std::string& path : {s.dir.path(), s.RunDir(), s.DataDir()})
                chmod(path.c_str(), 0777);
            chmod(s.ListPath().c_str(), 0644);
            r = s.RunCopy("/usr/bin/setpriv",
                          {"--reuid=" + std::to_string(kNobody),
                           "--regid=" + std::to_string(kNobody), "--clear-groups", s.Exe()});
            r.err = r.out.substr(std::min(r.out.find("rotline: "), r.out.size()));
        } else {
            r = s.RunApart();
        }
        EXPECT_EQ(r.exitCode, kExitFatal);
        EXPECT_EQ(r.err, "rotline: " + c.line(s) + "\n");
        if (FileExists(s.TargetPath()) && !std::filesystem::is_directory(s.TargetPath())) {
            EXPECT_EQ(ReadWholeFile(s.TargetPath()), before) << "the target was changed";
        }
    }
}

TEST(ErrorLine, ARecordLockedByAnotherProgramSaysHowLongItWaited) {
    Scenario s;
    ASSERT_TRUE(FillPlace(&s, "alpha\r\n", false));
    LockHolder other(s.TargetPath(), "ofd", "write", 0, 10);
    ASSERT_TRUE(other.holding());
    RunResult r = s.RunApart();
    EXPECT_EQ(r.exitCode, kExitFatal);
    EXPECT_EQ(r.err, "rotline: cannot update " + s.TargetPath() +
                         ": its record is locked by another program (waited 1 s)\n");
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
    // The place is a segment and an offset in hex digits, inside the program's image.
    const std::string where = report.substr(head.size());
    EXPECT_EQ(where.substr(4, 1) + where.substr(9), ":.\n");
    const std::string digits = where.substr(0, 4) + where.substr(5, 4);
    ASSERT_EQ(digits.find_first_not_of("0123456789ABCDEF"), std::string::npos) << digits;
    const unsigned long address = std::stoul(digits, nullptr, 16);
    EXPECT_GT(address, 0u);
    EXPECT_LT(address, s.ExeBytes().size());
    // The fault is DOS's read fault, which the system calls an I/O error.
    EXPECT_EQ(r.err, "rotline: " + report.substr(0, report.size() - 2) + ": cannot read " +
                         s.ListPath() + ": " + std::strerror(EIO) + "\n");
}

TEST(ErrorLine, AScreenThatCannotBeWrittenIsReportedAndNeverEndsInZero) {
    Scenario s;
    ASSERT_TRUE(FillPlace(&s, "alpha\r\n", false));
    const std::string noSpace =
        "rotline: cannot write the screen to standard output: No space left on device\n";
    const std::string intoFullDisk = "./rotline 2>&3 >/dev/full; echo rc=$? >&3";
    EXPECT_EQ(InScenarioShell(s, intoFullDisk), noSpace + "rc=4\n");
    // The run's own end keeps its code, and what the screen would have said is said.
    std::filesystem::remove(s.ListPath());
    EXPECT_EQ(InScenarioShell(s, intoFullDisk), noSpace + NoListLine(s) + "rc=1\n");
    // A reader that has gone away chose not to read on: no failure.
    s.WriteList("alpha\r\n");
    EXPECT_EQ(InScenarioShell(s, "(sleep 0.2; ./rotline 2>&3; echo rc=$? >&3) | true"), "rc=0\n");
    // With no standard output at all, no file the run opens is taken for it:
    // the list stays as it was and the target gets the line alone.
    const std::string list = ReadWholeFile(s.ListPath());
    EXPECT_EQ(InScenarioShell(s, "./rotline 1 >&- 2>&3; echo rc=$? >&3"), "rc=0\n");
    EXPECT_EQ(ReadWholeFile(s.ListPath()), list);
    EXPECT_EQ(SlotText(ReadWholeFile(s.TargetPath())), "alpha");
    EXPECT_EQ(ReadWholeFile(s.TargetPath()).size(), kRecordSize);
}

// The screen says what failed, the line below it why; a success says nothing.
TEST(ErrorLine, OnOneTerminalTheLineComesBelowTheScreen) {
    struct Case {
        const char* what;
        const char* list;
        bool readOnlyProgram;
        std::string before, after; // around ./rotline in the shell's command
        // On the row above the exit code's: "stored" the line for exit 3, "no
        // list" that of a missing list, "no line" that of a list without a
        // usable line, "run-time" that of the report; "" none.
        std::string line;
        size_t rcRow;
    } cases[] = {
        {"done", "alpha\r\n", false, "", "", "", 5},
        {"error", nullptr, false, "", "", "no list", 5},
        {"help", "; none\r\n", false, "", "", "no line", 21},
        {"a run-time error", "alpha\r\n", false, "ROTLINE_FAULT=2:30", "", "run-time", 2},
        {"position not stored", "alpha\r\n", true, "", "", "stored", 6},
        {"screen into a pipe", nullptr, false, "", "| cat >/dev/null", "no list", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Scenario s;
        ASSERT_TRUE(FillPlace(&s, c.list, c.readOnlyProgram));
        // Wide enough for the exit-3 line, advice and all, on one row.
        TmuxPane pane(400, 40,
                      "cd " + ShellQuoted(s.RunDir()) + " && " + c.before + " RL=" +
                          ShellQuoted(s.env.at("RL")) + " ./rotline " + c.after + "; echo rc=$?");
        ASSERT_TRUE(pane.done());
        std::vector<std::string> rows = pane.Rows();
        ASSERT_GT(rows.size(), c.rcRow);
        EXPECT_EQ(rows[c.rcRow].rfind("rc=", 0), 0u) << rows[c.rcRow];
        size_t lines = 0;
        for (const std::string& row : rows)
            lines += row.rfind("rotline: ", 0) == 0;
        EXPECT_EQ(lines, c.line.empty() ? 0u : 1u);
        if (c.line.empty())
            continue;
        const std::string& said = rows[c.rcRow - 1];
        if (c.line == "run-time") {
            const std::string tail = ": cannot read " + s.ListPath() + ": Input/output error";
            EXPECT_EQ(said.rfind("rotline: Runtime error 030 at ", 0), 0u) << said;
            EXPECT_TRUE(said.size() > tail.size() &&
                        said.compare(said.size() - tail.size(), tail.size(), tail) == 0)
                << said;
            continue;
        }
        std::string line = c.line == "stored"    ? NotStoredLine(s)
                           : c.line == "no list" ? NoListLine(s)
                                                 : "rotline: no usable line in " + s.ListPath() +
                                                       " (lines that are empty or begin with ; or "
                                                       "a blank are skipped)\n";
        EXPECT_EQ(said + "\n", line);
    }
}

// Each cause told as what it is, whatever comes from outside kept to one line
// of no controls, and the exit code true to what became of the output.
TEST(ErrorLine, EachCauseIsToldApartOnOneLine) {
    Scenario s;
    std::string list;
    for (int i = 1; i <= 20000; i++)
        list += "line number " + std::to_string(i) + " of a list longer than a pipe holds\r\n";
    ASSERT_TRUE(FillPlace(&s, list.c_str(), false));
    const std::string nowhere = s.dir.file("no");
    const std::string longRl = "/" + std::string(3999, 'a');
    // Standard output that does not wait, into a pipe that no one reads.
    const std::string nonBlocking =
        "perl -MFcntl -e 'fcntl(STDOUT, F_SETFL, fcntl(STDOUT, F_GETFL, 0) | O_NONBLOCK); "
        "exec @ARGV' ";
    struct Case {
        const char* what;
        std::string command; // in the scenario's directory, stderr on 3
        std::string said;    // the whole of standard error and the exit code
    } cases[] = {
        {"control characters in RL",
         "RL=\"" + nowhere + "$(printf '\\n\\033[31m')where\" ./rotline >/dev/null 2>&3",
         "rotline: cannot open " + nowhere + "\\n\\x1B[31mwhere/STORE.DAT: the directory " +
             nowhere + "\\n\\x1B[31mwhere does not exist\nrc=1\n"},
        {"an RL of 4,000 characters", "RL=" + longRl + " ./rotline >/dev/null 2>&3",
         "rotline: cannot open " + longRl.substr(0, 255) +
             "...: its path is 4010 characters, longer than the 255 a path may have\n"
             "rc=1\n"},
        {"--list, standard output closed", "./rotline --list >&- 2>&3",
         "rotline: cannot write to standard output: Bad file descriptor\nrc=4\n"},
        {"--next, standard output closed", "./rotline --next >&- 2>&3",
         "rotline: cannot write to standard output: Bad file descriptor\nrc=4\n"},
        {"--version, standard output closed", "./rotline --version >&- 2>&3",
         "rotline: cannot write to standard output: Bad file descriptor\nrc=4\n"},
        {"--list into a full pipe that does not wait",
         "(" + nonBlocking + "./rotline --list 2>&3; echo rc=$? >&3) | sleep 1; : ",
         "rotline: cannot write to standard output: " + std::string(std::strerror(EAGAIN)) +
             " (a pipe or device that does not wait, and is full)\nrc=4\n"},
        {"a file-size limit", "ulimit -f 1; ./rotline >/dev/null 2>&3",
         "rotline: cannot write " + s.TargetPath() + ": " + std::strerror(EFBIG) +
             " (over the file-size limit, ulimit -f)\nrc=1\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string said = InScenarioShell(s, "(" + c.command + "; echo rc=$? >&3)");
        // The pipe's case says its code inside the pipeline.
        if (said.size() > 5 && said.compare(said.size() - 5, 5, "rc=0\n") == 0 &&
            said.find("rc=4\n") != std::string::npos)
            said.resize(said.size() - 5);
        EXPECT_EQ(said, c.said);
    }
}
