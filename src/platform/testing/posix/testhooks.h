// Hooks of the test build into the POSIX host, for the tests to call. Only the
// test build compiles testing/; the shipped program has no such entry points.
#pragma once

#include "platform/posix/syscalls.h"

// Puts replacement in the place of system call id; returns what was there.
SysFn TestOverrideSyscall(SyscallId id, SysFn replacement);
template <typename F> SysFn TestOverrideSyscall(SyscallId id, F* replacement) {
    return TestOverrideSyscall(id, reinterpret_cast<SysFn>(replacement));
}
void TestRestoreSyscall(SyscallId id);
void TestRestoreSyscalls();

// The running image is forgotten, and from now on HostFindOwnImage takes the
// file at host path as the one this process was started from (nullptr: the
// process's own file again). The path must live as long as it is used.
void TestUseImageFile(const char* path);

// The host as at the process's start: every system call restored, no running
// image, no arguments and no environment given to the PC.
void TestResetHost();
