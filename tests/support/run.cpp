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
            if (options.env.count(text.substr(0, text.find('='))) == 0)
                e->env.push_back(text);
        }
    for (auto& [name, value] : options.env)
        e->env.push_back(name + "=" + value);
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
    if (WIFSIGNALED(status))
        return 128 + WTERMSIG(status);
    return -1;
}

} // namespace

RunResult RunProgram(const std::string& program, const RunOptions& options) {
    ExecArgs exec;
    BuildExecArgs(program, options, &exec);

    int pipeFds[2];
    if (pipe(pipeFds) != 0)
        throw std::runtime_error("pipe failed");
    pid_t pid = fork();
    if (pid < 0)
        throw std::runtime_error("fork failed");
    if (pid == 0) {
        dup2(pipeFds[1], 1);
        dup2(pipeFds[1], 2);
        close(pipeFds[0]);
        close(pipeFds[1]);
        int devNull = open("/dev/null", O_RDONLY);
        dup2(devNull, 0);
        ExecInChild(program, options, &exec);
    }
    close(pipeFds[1]);
    RunResult result;
    fcntl(pipeFds[0], F_SETFL, O_NONBLOCK);
    time_t deadline = time(nullptr) + options.timeoutSeconds;
    int status = 0;
    bool done = false;
    while (!done) {
        char buf[4096];
        ssize_t n;
        while ((n = read(pipeFds[0], buf, sizeof buf)) > 0)
            result.out.append(buf, static_cast<size_t>(n));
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
    char buf[4096];
    ssize_t n;
    while ((n = read(pipeFds[0], buf, sizeof buf)) > 0)
        result.out.append(buf, static_cast<size_t>(n));
    close(pipeFds[0]);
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
    for (char c : s)
        q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}
