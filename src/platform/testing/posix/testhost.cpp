// What the POSIX host gives the test build's hooks.
#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include "platform/testing/hooks.h"

// Straight to the system, past the table: no stand-in a test puts there
// reaches it. Every byte goes out, however often the system stops early: a
// test counts the run's operations by these lines.
void HostWriteTestFile(const char* path, const void* bytes, uint32_t count, bool append) {
    int fd;
    do
        fd = open(path, O_WRONLY | O_CREAT | (append ? O_APPEND : O_TRUNC) | O_CLOEXEC, 0644);
    while (fd < 0 && errno == EINTR);
    if (fd < 0)
        return;
    const char* at = static_cast<const char*>(bytes);
    while (count > 0) {
        ssize_t n = write(fd, at, count);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        at += n;
        count -= static_cast<uint32_t>(n);
    }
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

// The POSIX host's calls are failed in the test program itself, through its
// table (testing/posix/testhooks.h).
bool HostSetTestFault(const char*) {
    return false;
}
