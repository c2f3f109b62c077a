/*
 * Swaps entries of the system call table and the file taken for the running image; both are
 * process-wide and stay changed until restored, which TestResetHost does for both at once.
 */
#include "platform/testing/posix/testhooks.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "platform/posix/commandtail.h"
#include "platform/posix/environment.h"
#include "platform/posix/image.h"

SyscallEntry* TestFindSyscall(const char* name) {
    for (SyscallEntry& entry : Syscalls)
        if (strcmp(entry.name.text, name) == 0)
            return &entry;
    fprintf(stderr, "no system call named %s in the table\n", name);
    abort();
}

SysFn TestOverrideSyscall(const char* name, SysFn replacement) {
    SyscallEntry* entry = TestFindSyscall(name);
    // May itself be an earlier replacement, so nested overrides unwind by putting it back;
    // TestRestoreSyscall goes straight to the original.
    SysFn previous = entry->current;
    entry->current = replacement;
    return previous;
}

void TestRestoreSyscall(const char* name) {
    SyscallEntry* entry = TestFindSyscall(name);
    entry->current = entry->original;
}

void TestRestoreSyscalls() {
    for (SyscallEntry& entry : Syscalls)
        entry.current = entry.original;
}

static const char* TestImagePath = nullptr;

void TestUseImageFile(const char* path) {
    ForgetRunningImage();
    TestImagePath = path;
}

const char* TestImageFile() {
    return TestImagePath;
}

void TestResetHost() {
    TestRestoreSyscalls();
    // Also forgets the running image, so one found through a test's file does not outlast the
    // reset.
    TestUseImageFile(nullptr);
    UseProgramArguments(0, nullptr);
    UseProgramEnvironment(nullptr);
}
