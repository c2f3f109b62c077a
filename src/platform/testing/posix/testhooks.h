// Hooks of the test build into the POSIX host, for the tests to call. Only the
// test build compiles testing/; the shipped program has no such entry points.
#pragma once

#include "platform/posix/syscalls.h"

// The entry of the system call of that name ("open", "renameat2", ...); a name
// the table does not hold ends the test program, as a mistyped name would
// otherwise replace nothing and prove nothing.
SyscallEntry* TestFindSyscall(const char* name);
// Puts replacement in the place of the named system call; returns what was there.
SysFn TestOverrideSyscall(const char* name, SysFn replacement);
template <typename F> SysFn TestOverrideSyscall(const char* name, F* replacement) {
    return TestOverrideSyscall(name, reinterpret_cast<SysFn>(replacement));
}
void TestRestoreSyscall(const char* name);
void TestRestoreSyscalls();

// The running image is forgotten, and from now on HostFindOwnImage takes the
// file at host path as the one this process was started from (nullptr: the
// process's own file again). The path must live as long as it is used.
void TestUseImageFile(const char* path);

// The host as at the process's start: every system call restored, no running
// image, no arguments and no environment given to the PC.
void TestResetHost();
