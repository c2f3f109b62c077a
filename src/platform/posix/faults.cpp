/*
 * In test builds, numbers the file operations from 1, traces them on request, and makes one chosen
 * operation fail. ResetFileOperations restarts the numbering and drops both fault and trace;
 * TestSetFault leaves the count running.
 */
#if defined(ROTLINE_TESTING)

#include "platform/posix/faults.h"

#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

#include <string>

#include "platform/posix/testhooks.h"

static uint32_t OperationCount;
static uint32_t FaultOperation;
static uint16_t FaultResult;
static std::string TracePath;

void TestSetFault(uint32_t operation, uint16_t result) {
    FaultOperation = operation;
    FaultResult = result;
}

void TestSetFaultTrace(const std::string& path) {
    TracePath = path;
}

uint32_t TestFileOperationCount() {
    return OperationCount;
}

void ResetFileOperations() {
    OperationCount = 0;
    FaultOperation = 0;
    FaultResult = 0;
    TracePath.clear();
}

// Straight to the host, past the system call table: tracing is no file operation.
static void Trace(const char* kind, const char* detail) {
    if (TracePath.empty())
        return;
    int fd = open(TracePath.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (fd < 0)
        return;
    std::string line = std::to_string(OperationCount) + " " + kind + " " + detail + "\n";
    ssize_t ignored = write(fd, line.data(), line.size());
    (void)ignored;
    // Opened, appended and closed for each line, so the trace holds every line written even if the
    // run ends abruptly.
    close(fd);
}

bool CountFileOperation(const char* kind, const char* detail, uint16_t* result) {
    OperationCount++;
    Trace(kind, detail);
    // After a reset, TestSetFault(3, r) makes the third operation return true with r; the others
    // return false and leave *result untouched.
    if (OperationCount != FaultOperation)
        return false;
    *result = FaultResult;
    return true;
}

bool CountFileOperation(const char* kind, uint16_t handle, uint16_t* result) {
    // The longest handle, 65535, needs six bytes with its NUL.
    char name[8];
    snprintf(name, sizeof name, "%u", handle);
    return CountFileOperation(kind, name, result);
}

#endif
