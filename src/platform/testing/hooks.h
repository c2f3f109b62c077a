// The test build's hooks, as the PC and its hosts call them: counting the run's
// file operations, so that a test can list them and make any one of them fail
// (the PC's DOS file calls, and each step a host takes to rewrite the running
// image); the test environment read at start-up; the screen dump and the test's
// own handler at the end; the file a test puts in place of the running image.
// Only the test build compiles testing/ and has them; in the shipped one each is
// an empty inline form here, so the callers call them unconditionally.
#pragma once

#include <stdint.h>

#if defined(ROTLINE_TESTING)
#include "platform/testing/pc/faults.h"

// A name by which a test finds an entry of a table (the host's system calls);
// the shipped build keeps none of them.
struct TestName {
    const char* text;
    constexpr TestName(const char* name) : text(name) {}
};

// The variables of testing/pc/testhooks.h, read at start-up.
void ApplyTestEnvironment();
// At the end, once the screen is shown: the screen dump, then the test's end
// handler, which leaves the run; without one, this returns.
void WriteTestScreenDump();
void PassEndToTest(uint8_t code);
// The host path a test gave in place of the running image, or null.
const char* TestImageFile();
#else
struct TestName {
    constexpr TestName(const char*) {}
};
inline bool CountFileOperation(const char*, const char*, uint16_t*) {
    return false;
}
inline bool CountFileOperation(const char*, uint16_t, uint16_t*) {
    return false;
}
inline void ApplyTestEnvironment() {}
inline void WriteTestScreenDump() {}
inline void PassEndToTest(uint8_t) {}
inline const char* TestImageFile() {
    return nullptr;
}
#endif

#if defined(ROTLINE_TESTING)
// ---- What each host gives the hooks -----------------------------------------

// The count bytes into the host file at path (narrow form), created where it is
// missing, after what it holds (append) or in its place: the fault trace and the
// screen dump. No file operation of the run: nothing made to fail reaches it.
// Each call opens the file, writes once and closes it again.
void HostWriteTestFile(const char* path, const void* bytes, uint32_t count, bool append);
// The run ends at once, as a crash or a power cut would end it: nothing closed,
// flushed or written after, no exit code of its own (POSIX: SIGKILL).
[[noreturn]] void HostKillRun();
// The run halts where it is until the test lets it go on (POSIX: SIGSTOP,
// then SIGCONT).
void HostPauseRun();
// One system call of the host's table failing while the running image is
// replaced (ROTLINE_HOST_FAULT): "name:error", the call as the table names it
// and the error it gives then (GetLastError's on Windows). False where the
// host has no such call to fail this way.
bool HostSetTestFault(const char* setting);
#endif
