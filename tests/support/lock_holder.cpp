/*
 * Starts the helper program with a pipe to its standard input and one from its standard output.
 * The constructor returns once the helper has reported its lock or closed its output. Release
 * closes the helper's input and then waits for its exit code.
 */
#include "support/lock_holder.h"

#include <fcntl.h>
#include <unistd.h>

#include <vector>

#include "support/run.h"

LockHolder::LockHolder(const std::string& file, const std::string& kind, const std::string& type,
                       size_t offset, size_t length) {
    int input[2], output[2];
    // Not inherited by the runs started meanwhile, which would keep the helper waiting.
    if (pipe2(input, O_CLOEXEC) != 0 || pipe2(output, O_CLOEXEC) != 0)
        return;
    std::vector<std::string> args = {
        ROTLINE_LOCK_HOLDER, file, kind, type, std::to_string(offset), std::to_string(length)};
    std::vector<char*> argv;
    for (auto& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_ = fork();
    if (pid_ == 0) {
        dup2(input[0], 0);
        dup2(output[1], 1);
        close(input[0]);
        close(input[1]);
        close(output[0]);
        close(output[1]);
        execv(argv[0], argv.data());
        _exit(127);
    }
    // With output[1] still open here, the read below would see no end of file if the helper died.
    close(input[0]);
    close(output[1]);
    input_ = input[1];
    std::string said;
    char c;
    // Seven is the length of "locked\n"; any other or shorter text leaves holding_ false.
    while (said.size() < 7 && read(output[0], &c, 1) == 1)
        said += c;
    close(output[0]);
    holding_ = said == "locked\n";
}

LockHolder::~LockHolder() {
    Release();
}

int LockHolder::Release() {
    if (input_ >= 0)
        close(input_);
    // Cleared, like pid_ below, so that the destructor does nothing after an explicit Release.
    input_ = -1;
    if (pid_ <= 0)
        return -1;
    int code = WaitForProgram(pid_);
    pid_ = -1;
    return code;
}
