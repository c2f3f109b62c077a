#include "wine.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <thread>

#include "support/run.h"
#include "support/scratch.h"

namespace {

constexpr uid_t kNobody = 65534;

// A prefix and whose it is: the test's own user's, or nobody's for a run as nobody.
struct Prefix {
    std::string dir;
    bool nobodys;
    std::string home() const {
        return dir + "-home";
    }
    std::string readyMark() const {
        return dir + "/rotline-ready";
    }
};
const Prefix kOwnPrefix = {WINE_PREFIX_DIR, false};

// Nobody may be unable to reach the build tree (a clone in root's home, mode
// 0700), so nobody's prefix, and a copy of each program nobody runs from
// there, live in a directory of root's under /tmp, one for each build tree.
std::string NobodysBase() {
    char name[32];
    std::snprintf(name, sizeof name, "%016zx", std::hash<std::string>{}(WINE_PREFIX_DIR));
    return "/tmp/rotline-wine-nobody-" + std::string(name);
}
const Prefix kNobodysPrefix = {NobodysBase() + "/prefix", true};

const Prefix& PrefixOf(const WinRun& run) {
    return run.asNobody && geteuid() == 0 ? kNobodysPrefix : kOwnPrefix;
}

// The base directory, made by this user and writable by no other: /tmp is
// everyone's, and a directory someone else made there could be theirs to change.
std::string EnsureNobodysBase() {
    const std::string base = NobodysBase();
    if (mkdir(base.c_str(), 0755) != 0 && errno != EEXIST)
        return "cannot make " + base;
    struct stat made;
    if (lstat(base.c_str(), &made) != 0 || !S_ISDIR(made.st_mode) || made.st_uid != geteuid() ||
        (made.st_mode & (S_IWGRP | S_IWOTH)) != 0)
        return base + " is not a directory of this user's alone";
    return "";
}

// Whether a user who is neither the owner nor in the group may read path.
bool OpenToOthers(const std::string& path) {
    struct stat st;
    if (stat(path.c_str(), &st) != 0 || (st.st_mode & S_IROTH) == 0)
        return false;
    for (auto dir = std::filesystem::path(path).parent_path(); !dir.empty();
         dir = dir.parent_path()) {
        if (stat(dir.c_str(), &st) != 0 || (st.st_mode & S_IXOTH) == 0)
            return false;
        if (dir == dir.root_path())
            break;
    }
    return true;
}

// exe where the prefix's user may run it: where it is, if that user may read
// it there, else a copy in nobody's base (put in place whole: other tests may
// be running the one there).
std::string ReachableProgram(const Prefix& prefix, const std::string& exe) {
    if (!prefix.nobodys || OpenToOthers(exe))
        return exe;
    const std::string dir = NobodysBase() + "/programs";
    std::filesystem::create_directories(dir);
    chmod(dir.c_str(), 0755);
    const std::string copy = dir + "/" + std::filesystem::path(exe).filename().string();
    const std::string part = copy + "." + std::to_string(getpid()) + ".part";
    std::error_code failed;
    std::filesystem::copy_file(exe, part, std::filesystem::copy_options::overwrite_existing,
                               failed);
    if (failed || chmod(part.c_str(), 0755) != 0 || rename(part.c_str(), copy.c_str()) != 0) {
        std::filesystem::remove(part, failed);
        return exe;
    }
    return copy;
}

// What Wine prints when it could not start a program at all: now and then
// (about once in several thousand starts) its loader cannot map the shared
// user data page, and the start ends with exit code 1 before the program runs.
const std::string kWineStartFailed = "failed to map the shared user data";
// How often a start that Wine itself failed is made again.
constexpr int kWineStartAttempts = 3;

// Wine's own variables: the prefix, no debug output but the loader's errors
// on memory (which tell a start Wine failed), no Mono or Gecko to install into
// it, and a locale whose character set is UTF-8.
std::map<std::string, std::string> WineEnvironment(const Prefix& prefix) {
    return {{"WINEPREFIX", prefix.dir},
            {"WINEDEBUG", "-all,err+virtual"},
            {"WINEDLLOVERRIDES", "mscoree,mshtml=d"},
            {"HOME", prefix.home()},
            {"PATH", "/usr/local/bin:/usr/bin:/bin"},
            {"LC_ALL", "C.UTF-8"}};
}

// program with args, run as the prefix's user: the program to start, and
// options->args set.
std::string AsPrefixUser(const Prefix& prefix, const std::string& program,
                         const std::vector<std::string>& args, RunOptions* options) {
    options->args = args;
    if (!prefix.nobodys)
        return program;
    options->args.insert(options->args.begin(),
                         {"--reuid=" + std::to_string(kNobody),
                          "--regid=" + std::to_string(kNobody), "--clear-groups", program});
    return "/usr/bin/setpriv";
}

RunOptions WineOptions(const std::string& exe, const WinRun& run, std::string* program) {
    const Prefix& prefix = PrefixOf(run);
    RunOptions options;
    options.cwd = run.cwd.empty() ? prefix.home() : run.cwd;
    std::vector<std::string> args = {ReachableProgram(prefix, exe)};
    args.insert(args.end(), run.args.begin(), run.args.end());
    *program = AsPrefixUser(prefix, WINE_BIN, args, &options);
    options.env = WineEnvironment(prefix);
    for (const auto& [name, value] : run.env)
        options.env[name] = value;
    options.timeoutSeconds = run.timeoutSeconds;
    return options;
}

// The prefix's wineserver ended, and with it every program still running there.
void EndWineServer(const Prefix& prefix) {
    if (!std::filesystem::exists(prefix.dir))
        return;
    RunOptions options;
    options.env = WineEnvironment(prefix);
    options.timeoutSeconds = 30;
    std::string program = AsPrefixUser(prefix, WINESERVER_BIN, {"-k"}, &options);
    RunProgram(program, options);
}

void RemovePrefix(const Prefix& prefix) {
    EndWineServer(prefix);
    std::error_code ignored;
    std::filesystem::remove_all(prefix.dir, ignored);
    std::filesystem::remove_all(prefix.home(), ignored);
}

std::string MakePrefix(const Prefix& prefix) {
    RemovePrefix(prefix);
    std::filesystem::create_directories(prefix.home());
    if (prefix.nobodys) {
        std::filesystem::create_directories(prefix.dir);
        if (chown(prefix.dir.c_str(), kNobody, kNobody) != 0 ||
            chown(prefix.home().c_str(), kNobody, kNobody) != 0)
            return "cannot give " + prefix.dir + " to nobody";
    }
    RunOptions options;
    options.env = WineEnvironment(prefix);
    options.cwd = prefix.home();
    options.timeoutSeconds = 180;
    std::string program = AsPrefixUser(prefix, WINE_BIN, {"wineboot", "--init"}, &options);
    RunResult boot = RunProgram(program, options);
    if (boot.exitCode != 0)
        return "wineboot failed (" + std::to_string(boot.exitCode) + "):\n" + boot.out;
    // wineboot returns before everything it started has finished with the prefix.
    program = AsPrefixUser(prefix, WINESERVER_BIN, {"-w"}, &options);
    RunResult wait = RunProgram(program, options);
    if (wait.exitCode != 0)
        return "wineserver -w failed (" + std::to_string(wait.exitCode) + "):\n" + wait.out;
    WriteWholeFile(prefix.readyMark(), "");
    return "";
}

// Makes the prefix unless it is ready, once for all the test programs running
// at the same time.
std::string EnsurePrefix(const Prefix& prefix) {
    if (prefix.nobodys) {
        std::string problem = EnsureNobodysBase();
        if (!problem.empty())
            return problem;
    }
    std::filesystem::create_directories(std::filesystem::path(prefix.dir).parent_path());
    int lock = open((prefix.dir + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (lock < 0 || flock(lock, LOCK_EX) != 0)
        return "cannot lock " + prefix.dir + ".lock";
    std::string problem = FileExists(prefix.readyMark()) ? "" : MakePrefix(prefix);
    close(lock);
    return problem;
}

} // namespace

std::string MakeWinePrefix() {
    return MakePrefix(kOwnPrefix);
}

void RemoveWinePrefix() {
    RemovePrefix(kOwnPrefix);
    RemovePrefix(kNobodysPrefix);
    struct stat base;
    std::error_code ignored;
    if (lstat(NobodysBase().c_str(), &base) == 0 && S_ISDIR(base.st_mode) &&
        base.st_uid == geteuid())
        std::filesystem::remove_all(NobodysBase(), ignored);
}

std::string EnsureWinePrefix() {
    return EnsurePrefix(kOwnPrefix);
}

WinEnd RunWindowsProgram(const std::string& exe, const WinRun& run) {
    WinEnd end;
    std::string problem = EnsurePrefix(PrefixOf(run));
    EXPECT_EQ(problem, "");
    if (!problem.empty())
        return end;
    auto started = std::chrono::steady_clock::now();
    std::string program;
    RunOptions options = WineOptions(exe, run, &program);
    // A start Wine failed ran nothing of the program: it is made again, so
    // that Wine's failure is never taken for the program's.
    RunResult result = RunProgram(program, options);
    for (int attempt = 1;
         attempt < kWineStartAttempts && result.out.find(kWineStartFailed) != std::string::npos;
         attempt++) {
        started = std::chrono::steady_clock::now();
        result = RunProgram(program, options);
    }
    auto seconds = std::chrono::duration_cast<std::chrono::seconds>(
        std::chrono::steady_clock::now() - started);
    end.exitCode = result.exitCode;
    end.out = result.out;
    end.timedOut = result.exitCode == 128 + SIGKILL && seconds.count() >= run.timeoutSeconds;
    EXPECT_FALSE(end.timedOut) << exe << " did not end within " << run.timeoutSeconds << " s";
    return end;
}

std::string WineShellCommand(const std::string& exe, const WinRun& run) {
    std::string program;
    RunOptions options = WineOptions(exe, run, &program);
    std::string command = "cd " + ShellQuoted(options.cwd) + " && env";
    for (const auto& [name, value] : options.env)
        command += " " + ShellQuoted(name + "=" + value);
    command += " " + ShellQuoted(program);
    for (const std::string& arg : options.args)
        command += " " + ShellQuoted(arg);
    return command;
}

std::unique_ptr<TmuxPane> WinePane(int columns, int rows, const std::string& exe, const WinRun& run,
                                   const std::string& after) {
    const std::string command = WineShellCommand(exe, run) + after;
    auto pane = std::make_unique<TmuxPane>(columns, rows, command);
    for (int attempt = 1; attempt < kWineStartAttempts && pane->done() &&
                          pane->Capture(false, true).find(kWineStartFailed) != std::string::npos;
         attempt++) {
        pane.reset();
        pane = std::make_unique<TmuxPane>(columns, rows, command);
    }
    return pane;
}

std::string WindowsPath(const std::string& hostPath) {
    std::string path = "Z:" + hostPath;
    std::replace(path.begin(), path.end(), '/', '\\');
    return path;
}

WindowsHelper::WindowsHelper(const std::string& exe, const WinRun& run)
    : timeoutSeconds_(run.timeoutSeconds) {
    std::string problem = EnsurePrefix(PrefixOf(run));
    EXPECT_EQ(problem, "");
    if (!problem.empty())
        return;
    // A start Wine failed says so first, and ends: it is made again.
    Start(exe, run);
    for (int attempt = 1;
         attempt < kWineStartAttempts && firstLine_.find(kWineStartFailed) != std::string::npos;
         attempt++) {
        Stop();
        Start(exe, run);
    }
}

void WindowsHelper::Start(const std::string& exe, const WinRun& run) {
    int input[2], output[2];
    if (pipe2(input, O_CLOEXEC) != 0 || pipe2(output, O_CLOEXEC) != 0)
        return;
    std::string program;
    RunOptions options = WineOptions(exe, run, &program);
    std::vector<std::string> args = {program};
    args.insert(args.end(), options.args.begin(), options.args.end());
    std::vector<std::string> env;
    for (const auto& [name, value] : options.env)
        env.push_back(name + "=" + value);
    std::vector<char*> argv, envp;
    for (auto& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    for (auto& e : env)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    pid_ = fork();
    if (pid_ == 0) {
        dup2(input[0], 0);
        dup2(output[1], 1);
        dup2(output[1], 2);
        if (chdir(options.cwd.c_str()) != 0)
            _exit(126);
        execve(argv[0], argv.data(), envp.data());
        _exit(127);
    }
    close(input[0]);
    close(output[1]);
    input_ = input[1];
    // Up to the first line end, as long as the program keeps its output open.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(timeoutSeconds_);
    std::string said;
    while (said.find('\n') == std::string::npos && std::chrono::steady_clock::now() < deadline) {
        pollfd ready = {output[0], POLLIN, 0};
        if (poll(&ready, 1, 100) <= 0)
            continue;
        char buffer[256];
        ssize_t n = read(output[0], buffer, sizeof buffer);
        if (n <= 0)
            break;
        said.append(buffer, static_cast<size_t>(n));
    }
    close(output[0]);
    firstLine_ = said.substr(0, said.find('\n'));
    if (!firstLine_.empty() && firstLine_.back() == '\r')
        firstLine_.pop_back();
}

void WindowsHelper::Interrupt() {
    if (pid_ > 0)
        kill(pid_, SIGINT);
}

WindowsHelper::~WindowsHelper() {
    Stop();
}

int WindowsHelper::Stop() {
    if (input_ >= 0)
        close(input_);
    input_ = -1;
    if (pid_ <= 0)
        return -1;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(timeoutSeconds_);
    int status = 0;
    pid_t ended = 0;
    while ((ended = waitpid(pid_, &status, WNOHANG)) == 0 &&
           std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    if (ended == 0) {
        kill(pid_, SIGKILL);
        waitpid(pid_, &status, 0);
        ADD_FAILURE() << "a Windows helper did not end within " << timeoutSeconds_ << " s";
    }
    pid_ = -1;
    return ended == 0 || !WIFEXITED(status) ? -1 : WEXITSTATUS(status);
}
