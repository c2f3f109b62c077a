// Running a built program as a user would: its own directory, arguments and
// environment, standard output captured, the exit code reported.
#pragma once

#include <sys/types.h>

#include <map>
#include <string>
#include <vector>

struct RunResult {
    int exitCode = -1; // the exit status, or 128 + n for a program killed by signal n
    std::string out;   // standard output, and standard error unless kept apart
    std::string err;   // standard error, when kept apart
};

struct RunOptions {
    std::string cwd;
    std::vector<std::string> args; // after the program itself
    // Replaces the whole environment when set; an entry with a value is NAME=value.
    std::map<std::string, std::string> env;
    bool keepEnvironment = false; // start from the test's own environment instead
    int timeoutSeconds = 20;
    bool separateError = false; // standard error into RunResult::err
};

RunResult RunProgram(const std::string& program, const RunOptions& options);

// The program started and left running, its output thrown away (timeoutSeconds
// is not used); WaitForProgram gives its exit code as RunProgram would.
pid_t StartProgram(const std::string& program, const RunOptions& options);
int WaitForProgram(pid_t pid);
// Waits until the started program stops itself (SIGSTOP); false when it ended
// instead (its exit code then lost), or when it was killed for not stopping
// in time. SIGCONT lets it go on.
bool WaitUntilStopped(pid_t pid, int timeoutSeconds = 20);

// What a shell command prints on standard output (popen), for tools such as tmux.
std::string ShellOutput(const std::string& command);
// s in single quotes for the shell, any single quote in it escaped.
std::string ShellQuoted(const std::string& s);
