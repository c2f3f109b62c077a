// Wine as the Windows machine of the tests, never of the product: one scratch
// prefix for the whole test run (its first start takes several seconds), each
// program run headless (output piped, so it has no console) under a timeout,
// with WINEDEBUG=-all,err+virtual and a UTF-8 locale, so that Wine passes
// arguments and the environment on as the tests wrote them, and says when it
// failed to start a program itself: such a start is made again.
#pragma once

#include <sys/types.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "support/tmux.h"

// The run's prefix: made anew (whatever was there is removed) and ready once
// Wine has finished setting it up; "" or what went wrong. ctest runs it first.
std::string MakeWinePrefix();
// Ends the prefixes' wineservers and removes the prefixes; ctest runs it last.
void RemoveWinePrefix();
// Makes the prefix unless it is ready, once for all the test programs running
// at the same time; "" or what went wrong.
std::string EnsureWinePrefix();

struct WinRun {
    std::vector<std::string> args;
    std::map<std::string, std::string> env; // beside the few variables Wine itself needs
    std::string cwd;                        // a host folder; the program sees it on drive Z:
    int timeoutSeconds = 60;
    // Run by root, the program runs as nobody, whom file modes bind (Wine, run by
    // root, writes into a folder without write permission), in a prefix of that
    // user's made on first use. The files it works on must be open to nobody.
    bool asNobody = false;
};

struct WinEnd {
    int exitCode = -1; // the program's exit code (Wine's is the program's), modulo 256
    std::string out;   // standard output and standard error together
    bool timedOut = false;
};

// Runs exe (a host path) under Wine; fails the test when the prefix cannot be made.
WinEnd RunWindowsProgram(const std::string& exe, const WinRun& run);

// The shell command that runs exe as RunWindowsProgram would, for a terminal
// of the tests' own (tmux): there the program has a real console. The prefix
// must be ready (EnsureWinePrefix).
std::string WineShellCommand(const std::string& exe, const WinRun& run);

// A tmux pane of columns x rows running exe as WineShellCommand has it, then
// the shell command `after`; made again where the pane shows that Wine failed
// the start itself.
std::unique_ptr<TmuxPane> WinePane(int columns, int rows, const std::string& exe, const WinRun& run,
                                   const std::string& after);

// The Windows name of a host path: Wine's drive Z: is the host's root.
std::string WindowsPath(const std::string& hostPath);

// A Windows program left running, such as a lock holder: its standard input is
// a pipe, and it is told to stop by closing it.
class WindowsHelper {
  public:
    WindowsHelper(const std::string& exe, const WinRun& run);
    ~WindowsHelper();
    WindowsHelper(const WindowsHelper&) = delete;
    WindowsHelper& operator=(const WindowsHelper&) = delete;

    // The first line it printed, without the line end; empty when it ended
    // first or printed nothing within the timeout.
    const std::string& firstLine() const {
        return firstLine_;
    }
    // Closes its standard input and waits for its end; the exit code, or -1
    // when it had to be killed after the timeout.
    int Stop();
    // What Ctrl-C in the console does: Wine makes SIGINT a CTRL_C_EVENT.
    void Interrupt();

  private:
    void Start(const std::string& exe, const WinRun& run);
    pid_t pid_ = -1;
    int input_ = -1;
    int timeoutSeconds_;
    std::string firstLine_;
};
