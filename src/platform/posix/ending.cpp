#include "platform/posix/ending.h"

#include <stdlib.h>

#include "platform/machine.h"
#include "platform/posix/files.h"
#include "platform/posix/terminal.h"
#include "platform/posix/testhooks.h"

void FinishRun() {
    ShowScreenAtEnd();
#if defined(ROTLINE_TESTING)
    WriteTestScreenDump();
#endif
    CloseAllFiles();
}

#if defined(ROTLINE_TESTING)
static TestEndHandler EndHandler = nullptr;

void TestSetEndHandler(TestEndHandler handler) {
    EndHandler = handler;
}
#endif

void EndProcess(uint8_t code) {
#if defined(ROTLINE_TESTING)
    if (EndHandler != nullptr)
        EndHandler(code);
#endif
    exit(code);
}

void DosExit(uint8_t code) {
    FinishRun();
    EndProcess(code);
}
