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

void EndProcess(uint8_t code) {
    exit(code);
}

void DosExit(uint8_t code) {
    FinishRun();
    EndProcess(code);
}
