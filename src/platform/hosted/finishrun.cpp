#include "platform/hosted/finishrun.h"

#include <stddef.h>

#include "platform/hosted/output.h"
#include "platform/hosted/showscreen.h"
#include "platform/machine.h"
#include "platform/pc/files.h"
#include "platform/pc/host.h"
#include "platform/testing/hooks.h"

static EndReporter Reporter = nullptr;

void SetEndReporter(EndReporter reporter) {
    Reporter = reporter;
}

uint8_t FinishRun(uint8_t code, const char* report) {
    HostTakeError();
    uint16_t screenResult = ShowScreenAtEnd();
    uint32_t screenError = HostTakeError();
    if (report != nullptr) {
        size_t length = 0;
        while (report[length] != 0)
            length++;
        uint16_t reportResult = WriteAllBytes(HostStandardFile(1), report, length);
        if (screenResult == 0) {
            screenResult = reportResult;
            screenError = HostTakeError();
        }
    }
    WriteTestScreenDump();
    if (Reporter != nullptr)
        code = Reporter(code, report, screenResult, screenError);
    CloseAllFiles();
    return code;
}

void EndProcess(uint8_t code) {
    PassEndToTest(code);
    HostExit(code);
}

void DosExit(uint8_t code) {
    EndProcess(FinishRun(code, nullptr));
}
