// The process on POSIX: its start, its end, and waiting.
#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <unistd.h>

#include "platform/pc/host.h"

static void EndOnBreak(int) {
    _exit(kExitBreak);
}

static void TakeOverSignals() {
    struct sigaction action;
    memset(&action, 0, sizeof action);
    action.sa_handler = EndOnBreak;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
    // A closed pipe on standard output must not end the run before its own end.
    action.sa_handler = SIG_IGN;
    sigaction(SIGPIPE, &action, nullptr);
    // A file-size limit (ulimit -f) must be a write that fails, which the run
    // reports and undoes, not a signal that ends it half-way.
    sigaction(SIGXFSZ, &action, nullptr);
}

static bool StreamClosed[3];

// With standard input, output or error closed, the next file opened would take
// its place, and the screen shown at the end would be written into that file.
static void KeepStandardStreamsOpen() {
    for (int fd = 0; fd <= 2; fd++)
        if (fcntl(fd, F_GETFD) < 0 && errno == EBADF) {
            StreamClosed[fd] = true;
            open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
        }
}

bool HostStandardFileClosed(uint8_t which) {
    return which <= 2 && StreamClosed[which];
}

// The break is held while the image is replaced (HostReplaceImage).
void HostStart() {
    KeepStandardStreamsOpen();
    TakeOverSignals();
}

void HostExit(uint8_t code) {
    exit(code);
}

void HostSleep(uint16_t milliseconds) {
    struct timespec left = {milliseconds / 1000, static_cast<long>(milliseconds % 1000) * 1000000L};
    while (nanosleep(&left, &left) != 0 && errno == EINTR) {
    }
}
