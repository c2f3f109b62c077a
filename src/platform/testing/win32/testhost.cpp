// What the Windows host gives the test build's hooks.
#include "platform/testing/hooks.h"
#include "platform/win32/winhost.h"

void HostWriteTestFile(const char* path, const void* bytes, uint32_t count, bool append) {
    static wchar_t wide[kWideMax];
    uint32_t length = 0;
    while (path[length] != 0)
        length++;
    if (!WidenText(path, length, wide, kWideMax))
        return;
    HANDLE file = CreateFileW(wide, append ? FILE_APPEND_DATA : GENERIC_WRITE,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              append ? OPEN_ALWAYS : CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return;
    uint32_t done = 0;
    HostWrite(FileOf(file), bytes, count, &done);
    CloseHandle(file);
}

// As a crash ends it: nothing closed or flushed, the exit code a kill gives.
void HostKillRun() {
    TerminateProcess(GetCurrentProcess(), 137);
    for (;;)
        Sleep(INFINITE);
}

// Windows has no stop signal; the run's one thread waits until resumed.
void HostPauseRun() {
    SuspendThread(GetCurrentThread());
}
