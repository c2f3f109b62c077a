#include "platform/testing/posix/testhooks.h"

#include "platform/posix/commandtail.h"
#include "platform/posix/environment.h"
#include "platform/posix/image.h"

SysFn TestOverrideSyscall(SyscallId id, SysFn replacement) {
    SysFn previous = Syscalls[id].current;
    Syscalls[id].current = replacement;
    return previous;
}

void TestRestoreSyscall(SyscallId id) {
    Syscalls[id].current = Syscalls[id].original;
}

void TestRestoreSyscalls() {
    for (int id = 0; id < kSyscallCount; id++)
        TestRestoreSyscall(static_cast<SyscallId>(id));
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
    TestUseImageFile(nullptr);
    UseProgramArguments(0, nullptr);
    UseProgramEnvironment(nullptr);
}
