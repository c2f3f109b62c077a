#include "platform/testing/pc/faults.h"

#include <stddef.h>

#include "platform/hosted/numbers.h"
#include "platform/pc/host.h"
#include "platform/testing/hooks.h"
#include "platform/testing/pc/testhooks.h"

static uint32_t OperationCount;
static uint32_t FaultOperation;
static uint16_t FaultResult;
static FaultAction FaultTaken;
static char TracePath[kHostPathMax];

void TestSetFault(uint32_t operation, uint16_t result) {
    FaultOperation = operation;
    FaultResult = result;
    FaultTaken = FaultAction::kFail;
}

void TestSetCrash(uint32_t operation, FaultAction action) {
    FaultOperation = operation;
    FaultResult = 0;
    FaultTaken = action;
}

// A path too long to keep is none: cut short, it would name another file.
void TestSetFaultTrace(const char* path) {
    size_t length = 0;
    for (; path != nullptr && path[length] != 0 && length < sizeof TracePath; length++)
        TracePath[length] = path[length];
    TracePath[length < sizeof TracePath ? length : 0] = 0;
}

uint32_t TestFileOperationCount() {
    return OperationCount;
}

void ResetFileOperations() {
    OperationCount = 0;
    FaultOperation = 0;
    FaultResult = 0;
    FaultTaken = FaultAction::kFail;
    TracePath[0] = 0;
}

// "<n> <kind> <detail>\n", in one write, before the operation: a run killed or
// stopped at it leaves whole lines, the last one that operation's.
static void Trace(const char* kind, const char* detail) {
    if (TracePath[0] == 0)
        return;
    static char line[32 + 32 + kHostPathMax + 2];
    size_t length = FormatNumber(line, OperationCount, 10, 1);
    auto put = [&](const char* text) {
        for (; *text != 0 && length + 1 < sizeof line; text++)
            line[length++] = *text;
    };
    put(" ");
    put(kind);
    put(" ");
    put(detail);
    line[length++] = '\n';
    HostWriteTestFile(TracePath, line, static_cast<uint32_t>(length), true);
}

bool CountFileOperation(const char* kind, const char* detail, uint16_t* result) {
    OperationCount++;
    Trace(kind, detail);
    if (OperationCount != FaultOperation)
        return false;
    // Before the operation, its trace line written: a crash leaves it undone, a
    // paused run does it once it goes on.
    if (FaultTaken == FaultAction::kKill)
        HostKillRun();
    if (FaultTaken == FaultAction::kPause) {
        HostPauseRun();
        return false;
    }
    *result = FaultResult;
    return true;
}

bool CountFileOperation(const char* kind, uint16_t handle, uint16_t* result) {
    char name[32];
    size_t length = FormatNumber(name, handle, 10, 1);
    name[length] = 0;
    return CountFileOperation(kind, name, result);
}
