/*
 * Starts programs by fork and execve and turns their wait status into one exit code. BuildExecArgs
 * prepares arguments and environment before the fork, and ExecInChild uses them once the child's
 * standard files are set. RunProgram gathers output through pipes while it polls for the end;
 * StartProgram returns at once and leaves the child to WaitUntilStopped and WaitForProgram. A
 * child's status can be collected once, so nothing may wait again for a pid already reported as
 * ended.
 */
#include "support/run.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <stdexcept>

extern char** environ;

namespace {

// What execve takes, pointing into the strings it is built from.
struct ExecArgs {
    std::vector<std::string> args, env;
    std::vector<char*> argv, envp;
};

void BuildExecArgs(const std::string& program, const RunOptions& options, ExecArgs* e) {
    e->args = {program};
    e->args.insert(e->args.end(), options.args.begin(), options.args.end());
    if (options.keepEnvironment)
        for (char** entry = environ; *entry; entry++) {
            std::string text(*entry);
            // An inherited variable that options.env also names is left out, so that the name does
            // not appear twice.
            if (options.env.count(text.substr(0, text.find('='))) == 0)
                e->env.push_back(text);
        }
    for (auto& [name, value] : options.env)
        e->env.push_back(name + "=" + value);
    // The pointers are taken after the last push_back into args; a growing vector would move its
    // strings and leave them dangling. The same goes for env below.
    for (auto& a : e->args)
        e->argv.push_back(a.data());
    e->argv.push_back(nullptr);
    for (auto& v : e->env)
        e->envp.push_back(v.data());
    e->envp.push_back(nullptr);
}

// In the child, once its standard files are in place.
[[noreturn]] void ExecInChild(const std::string& program, const RunOptions& options, ExecArgs* e) {
    if (!options.cwd.empty() && chdir(options.cwd.c_str()) != 0)
        _exit(126);
    execve(program.c_str(), e->argv.data(), e->envp.data());
    _exit(127);
}

int ExitCodeOf(int status) {
    if (WIFEXITED(status))
        return WEXITSTATUS(status);
    // A program killed by SIGKILL, signal 9, gives 137.
    if (WIFSIGNALED(status))
        return 128 + WTERMSIG(status);
    return -1;
}

} // namespace

namespace {

// Whatever the descriptor has now; it is non-blocking.
void Drain(int fd, std::string* into) {
    char buf[4096];
    ssize_t n;
    while ((n = read(fd, buf, sizeof buf)) > 0)
        into->append(buf, static_cast<size_t>(n));
}

} // namespace

RunResult RunProgram(const std::string& program, const RunOptions& options) {
    ExecArgs exec;
    BuildExecArgs(program, options, &exec);

    int outFds[2], errFds[2] = {-1, -1};
    if (pipe(outFds) != 0 || (options.separateError && pipe(errFds) != 0))
        throw std::runtime_error("pipe failed");
    pid_t pid = fork();
    if (pid < 0)
        throw std::runtime_error("fork failed");
    if (pid == 0) {
        dup2(outFds[1], 1);
        dup2(options.separateError ? errFds[1] : outFds[1], 2);
        // Skips the descriptors just put in place as 0 to 2, and the -1 of an error pipe that was
        // not made.
        for (int fd : {outFds[0], outFds[1], errFds[0], errFds[1]})
            if (fd > 2)
                close(fd);
        int devNull = open("/dev/null", O_RDONLY);
        dup2(devNull, 0);
        ExecInChild(program, options, &exec);
    }
    close(outFds[1]);
    if (options.separateError)
        close(errFds[1]);
    RunResult result;
    // Non-blocking, so that draining a quiet pipe returns and the loop can look at the child and
    // the clock.
    fcntl(outFds[0], F_SETFL, O_NONBLOCK);
    if (options.separateError)
        fcntl(errFds[0], F_SETFL, O_NONBLOCK);
    auto drainAll = [&] {
        Drain(outFds[0], &result.out);
        if (options.separateError)
            Drain(errFds[0], &result.err);
    };
    time_t deadline = time(nullptr) + options.timeoutSeconds;
    int status = 0;
    bool done = false;
    while (!done) {
        // Emptied on every turn, because a child that fills the pipe would block in its write and
        // not end.
        drainAll();
        pid_t w = waitpid(pid, &status, WNOHANG);
        if (w == pid) {
            done = true;
        } else if (time(nullptr) > deadline) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            done = true;
        } else {
            usleep(2000);
        }
    }
    // Takes what the child wrote between the last drain and its end.
    drainAll();
    close(outFds[0]);
    if (options.separateError)
        close(errFds[0]);
    result.exitCode = ExitCodeOf(status);
    return result;
}

pid_t StartProgram(const std::string& program, const RunOptions& options) {
    ExecArgs exec;
    BuildExecArgs(program, options, &exec);
    pid_t pid = fork();
    if (pid < 0)
        throw std::runtime_error("fork failed");
    if (pid == 0) {
        int devNull = open("/dev/null", O_RDWR);
        dup2(devNull, 0);
        dup2(devNull, 1);
        dup2(devNull, 2);
        ExecInChild(program, options, &exec);
    }
    return pid;
}

int WaitForProgram(pid_t pid) {
    int status = 0;
    if (waitpid(pid, &status, 0) != pid)
        return -1;
    return ExitCodeOf(status);
}

bool WaitUntilStopped(pid_t pid, int timeoutSeconds) {
    time_t deadline = time(nullptr) + timeoutSeconds;
    int status = 0;
    for (;;) {
        // WUNTRACED makes waitpid report a stop as well as an end. Without it a stopped child
        // would look as if it were still running until the deadline.
        pid_t w = waitpid(pid, &status, WNOHANG | WUNTRACED);
        if (w == pid)
            return WIFSTOPPED(status);
        if (w < 0)
            return false;
        if (time(nullptr) > deadline) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            return false;
        }
        usleep(1000);
    }
}

std::string ShellOutput(const std::string& command) {
    std::string out;
    FILE* p = popen(command.c_str(), "r");
    if (p == nullptr)
        return out;
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0)
        out.append(buf, n);
    pclose(p);
    return out;
}

std::string ShellQuoted(const std::string& s) {
    std::string q = "'";
    // A quote closes the string, adds an escaped quote and opens it again: it's becomes 'it'\''s'.
    for (char c : s)
        q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}
