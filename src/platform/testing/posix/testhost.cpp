// What the POSIX host gives the test build's hooks.
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include "platform/testing/hooks.h"

// Straight to the system, past the table: no stand-in a test puts there reaches it.
void HostWriteTestFile(const char* path, const void* bytes, uint32_t count, bool append) {
    int fd = open(path, O_WRONLY | O_CREAT | (append ? O_APPEND : O_TRUNC) | O_CLOEXEC, 0644);
    if (fd < 0)
        return;
    ssize_t ignored = write(fd, bytes, count);
    (void)ignored;
    close(fd);
}

void HostKillRun() {
    kill(getpid(), SIGKILL);
    for (;;)
        pause();
}

void HostPauseRun() {
    kill(getpid(), SIGSTOP);
}
