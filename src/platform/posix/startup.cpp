#include "platform/posix/startup.h"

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

void StartMachine(int argc, char** argv) {
    ClearRealMemory();
    StartFiles();
    SetRunningImage("/proc/self/exe");
    StartVideoFromTerminal(1);
    BuildProgramBlocks(argc, argv, environ, RunningImagePath());
    TakeOverSignals();
#if defined(ROTLINE_TESTING)
    ApplyTestEnvironment();
#endif
}
