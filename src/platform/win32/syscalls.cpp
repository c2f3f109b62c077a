#include "platform/win32/syscalls.h"

// In the order of WinCallId; each named as the system's documentation names
// the call. No stand-in: the system's own.
WinCallEntry WinCalls[kWinCallCount] = {
    {"CreateFileW", nullptr},
    {"ReadFile", nullptr},
    {"WriteFile", nullptr},
    {"FlushFileBuffers", nullptr},
    {"SetFileInformationByHandle", nullptr},
    {"GetFileInformationByHandle", nullptr},
    {"GetFileInformationByHandleEx", nullptr},
    {"MoveFileExW", nullptr},
    {"LockFileEx", nullptr},
    {"UnlockFileEx", nullptr},
    {"FindFirstFileW", nullptr},
    {"FindNextFileW", nullptr},
    {"GetFinalPathNameByHandleW", nullptr},
    {"ReOpenFile", nullptr},
    {"GetFileAttributesW", nullptr},
    {"SetFileAttributesW", nullptr},
    {"DeleteFileW", nullptr},
    {"ReplaceFileW", nullptr},
    {"GetKernelObjectSecurity", nullptr},
    {"SetKernelObjectSecurity", nullptr},
};
static_assert(sizeof WinCalls / sizeof WinCalls[0] == kWinCallCount);
