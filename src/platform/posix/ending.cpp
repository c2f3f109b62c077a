/*
 * Ends a run in a fixed order: the screen is shown, the optional report goes to descriptor 1, the
 * Reporter may replace the exit code, and the files are closed. DosExit passes the code FinishRun
 * returns on to EndProcess.
 */
#include "platform/posix/ending.h"

#include <stdlib.h>
#include <string.h>

#include "platform/machine.h"
#include "platform/posix/files.h"
#include "platform/posix/output.h"
#include "platform/posix/terminal.h"
#include "platform/posix/testhooks.h"

static EndReporter Reporter = nullptr;

void SetEndReporter(EndReporter reporter) {
    Reporter = reporter;
}

uint8_t FinishRun(uint8_t code, const char* report) {
    int screenError = ShowScreenAtEnd();
    if (report != nullptr) {
        int reportError = WriteAllBytes(1, report, strlen(report));
        // The first error wins: a failed report does not hide an earlier screen error.
        if (screenError == 0)
            screenError = reportError;
    }
#if defined(ROTLINE_TESTING)
    WriteTestScreenDump();
#endif
    if (Reporter != nullptr)
        code = Reporter(code, report, screenError);
    CloseAllFiles();
    return code;
}

#if defined(ROTLINE_TESTING)
static TestEndHandler EndHandler = nullptr;

void TestSetEndHandler(TestEndHandler handler) {
    EndHandler = handler;
}
#endif

void EndProcess(uint8_t code) {
#if defined(ROTLINE_TESTING)
    // A handler that returns falls through to exit.
    if (EndHandler != nullptr)
        EndHandler(code);
#endif
    exit(code);
}

void DosExit(uint8_t code) {
    EndProcess(FinishRun(code, nullptr));
}
