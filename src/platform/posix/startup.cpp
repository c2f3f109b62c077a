#include "platform/posix/startup.h"

#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <string.h>
#include <unistd.h>

#include "platform/posix/files.h"
#include "platform/posix/image.h"
#include "platform/posix/memory.h"
#include "platform/posix/programblocks.h"
#include "platform/posix/testhooks.h"
#include "platform/posix/video.h"

extern char** environ;

static void EndOnBreak(int) {
    _exit(255);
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
}

// With standard input, output or error closed, the next file opened would take
// its place, and the screen shown at the end would be written into that file.
static void KeepStandardStreamsOpen() {
    for (int fd = 0; fd <= 2; fd++)
        if (fcntl(fd, F_GETFD) < 0 && errno == EBADF)
            open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
}

void StartMachine(int argc, char** argv) {
    KeepStandardStreamsOpen();
    // The emulated memory needs no clearing: it is static storage, zero at start.
    StartFiles();
    IdentifyRunningImage();
    StartVideoFromTerminal(1);
    BuildProgramBlocks(argc, argv, environ, RunningImageDosPath());
    TakeOverSignals();
#if defined(ROTLINE_TESTING)
    ApplyTestEnvironment();
#endif
}
