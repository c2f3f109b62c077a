#include "platform/posix/startup.h"

#include "platform/pc/files.h"
#include "platform/pc/startup.h"
#include "platform/posix/commandtail.h"
#include "platform/posix/dospath.h"
#include "platform/posix/environment.h"

extern char** environ;

void StartPosixProgram(int argc, char** argv) {
    UseProgramArguments(argc, argv);
    UseProgramEnvironment(environ);
    StartEmulatedPc();
    SetFullPathFinder(FindFullHostPath);
}
