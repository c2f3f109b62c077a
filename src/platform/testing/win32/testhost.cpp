// What the Windows host gives the test build's hooks.
#include "platform/testing/hooks.h"
#include "platform/win32/syscalls.h"
#include "platform/win32/winhost.h"

void HostWriteTestFile(const char* path, const void* bytes, uint32_t count, bool append) {
    // Static, so each call overwrites the path widened by the one before.
    static wchar_t wide[kWideMax];
    uint32_t length = 0;
    while (path[length] != 0)
        length++;
    // A path that cannot be widened, like a file that cannot be opened below, writes nothing, and
    // the caller is not told.
    if (!WidenText(path, length, wide, kWideMax))
        return;
    // FILE_APPEND_DATA without GENERIC_WRITE makes the system put each write at the end of the
    // file, so no seek is needed. OPEN_ALWAYS keeps the lines already there, while CREATE_ALWAYS
    // empties an existing file first.
    HANDLE file = CreateFileW(wide, append ? FILE_APPEND_DATA : GENERIC_WRITE,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              append ? OPEN_ALWAYS : CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return;
    uint32_t done = 0;
    // HostWrite goes on after a short write. Its result is dropped: a failure leaves the file
    // short but does not disturb the run.
    HostWrite(FileOf(file), bytes, count, &done);
    CloseHandle(file);
}

// As a crash ends it: nothing closed or flushed, the exit code a kill gives.
void HostKillRun() {
    // 137 is 128 + 9, the status a shell reports for a process ended by SIGKILL. The loop below
    // keeps this function from ever returning to the operation that was to be cut off.
    TerminateProcess(GetCurrentProcess(), 137);
    for (;;)
        Sleep(INFINITE);
}

// Windows has no stop signal; the run's one thread waits until resumed.
void HostPauseRun() {
    // The call returns once something outside resumes the thread; the caller then carries on with
    // its operation.
    SuspendThread(GetCurrentThread());
}

namespace {

DWORD FaultError = 0;

// Each call that can fail a step of the replacement: failing with FaultError
// while the image is replaced, the system's own call at any other time (the
// list, the target, the screen).
#define ROTLINE_FAILING(id, api, result, failed, parameters, arguments)                            \
    result WINAPI Failing##id parameters {                                                         \
        if (!ReplacingImage())                                                                     \
            return api arguments;                                                                  \
        SetLastError(FaultError);                                                                  \
        return failed;                                                                             \
    }

// This first use defines FailingCreateFile. The failure value has to be the one the API itself
// returns, since callers test for it before they read the error: INVALID_HANDLE_VALUE here, FALSE
// or 0 for others. The parentheses carry each parameter list through the macro as one argument.
ROTLINE_FAILING(CreateFile, CreateFileW, HANDLE, INVALID_HANDLE_VALUE,
                (LPCWSTR a, DWORD b, DWORD c, LPSECURITY_ATTRIBUTES d, DWORD e, DWORD f, HANDLE g),
                (a, b, c, d, e, f, g))
ROTLINE_FAILING(ReadFile, ReadFile, BOOL, FALSE,
                (HANDLE a, LPVOID b, DWORD c, LPDWORD d, LPOVERLAPPED e), (a, b, c, d, e))
ROTLINE_FAILING(WriteFile, WriteFile, BOOL, FALSE,
                (HANDLE a, LPCVOID b, DWORD c, LPDWORD d, LPOVERLAPPED e), (a, b, c, d, e))
ROTLINE_FAILING(FlushFileBuffers, FlushFileBuffers, BOOL, FALSE, (HANDLE a), (a))
ROTLINE_FAILING(SetFileInformationByHandle, SetFileInformationByHandle, BOOL, FALSE,
                (HANDLE a, FILE_INFO_BY_HANDLE_CLASS b, LPVOID c, DWORD d), (a, b, c, d))
ROTLINE_FAILING(GetFileInformationByHandle, GetFileInformationByHandle, BOOL, FALSE,
                (HANDLE a, LPBY_HANDLE_FILE_INFORMATION b), (a, b))
ROTLINE_FAILING(MoveFileEx, MoveFileExW, BOOL, FALSE, (LPCWSTR a, LPCWSTR b, DWORD c), (a, b, c))
// The swap failing as the system may fail it halfway: the image already under
// the backup name, the copy still under its own (ERROR_UNABLE_TO_MOVE_REPLACEMENT_2).
BOOL WINAPI FailingReplaceFile(LPCWSTR replaced, LPCWSTR replacement, LPCWSTR backup, DWORD flags,
                               LPVOID exclude, LPVOID reserved) {
    if (!ReplacingImage())
        return ReplaceFileW(replaced, replacement, backup, flags, exclude, reserved);
    // Only this error moves the image for real; any other leaves both files as they were. If the
    // move itself fails, the caller sees that call's own error instead of FaultError.
    if (FaultError == ERROR_UNABLE_TO_MOVE_REPLACEMENT_2 &&
        !MoveFileExW(replaced, backup, MOVEFILE_REPLACE_EXISTING))
        return FALSE;
    // Set after the move, which may itself change the thread's last error.
    SetLastError(FaultError);
    return FALSE;
}
ROTLINE_FAILING(GetKernelObjectSecurity, GetKernelObjectSecurity, BOOL, FALSE,
                (HANDLE a, SECURITY_INFORMATION b, PSECURITY_DESCRIPTOR c, DWORD d, LPDWORD e),
                (a, b, c, d, e))
ROTLINE_FAILING(SetKernelObjectSecurity, SetKernelObjectSecurity, BOOL, FALSE,
                (HANDLE a, SECURITY_INFORMATION b, PSECURITY_DESCRIPTOR c), (a, b, c))
ROTLINE_FAILING(ReOpenFile, ReOpenFile, HANDLE, INVALID_HANDLE_VALUE,
                (HANDLE a, DWORD b, DWORD c, DWORD d), (a, b, c, d))

ROTLINE_FAILING(GetFileInformationByHandleEx, GetFileInformationByHandleEx, BOOL, FALSE,
                (HANDLE a, FILE_INFO_BY_HANDLE_CLASS b, LPVOID c, DWORD d), (a, b, c, d))
ROTLINE_FAILING(LockFileEx, LockFileEx, BOOL, FALSE,
                (HANDLE a, DWORD b, DWORD c, DWORD d, DWORD e, LPOVERLAPPED f), (a, b, c, d, e, f))
ROTLINE_FAILING(UnlockFileEx, UnlockFileEx, BOOL, FALSE,
                (HANDLE a, DWORD b, DWORD c, DWORD d, LPOVERLAPPED e), (a, b, c, d, e))
ROTLINE_FAILING(FindFirstFile, FindFirstFileW, HANDLE, INVALID_HANDLE_VALUE,
                (LPCWSTR a, LPWIN32_FIND_DATAW b), (a, b))
ROTLINE_FAILING(FindNextFile, FindNextFileW, BOOL, FALSE, (HANDLE a, LPWIN32_FIND_DATAW b), (a, b))
ROTLINE_FAILING(GetFinalPathNameByHandle, GetFinalPathNameByHandleW, DWORD, 0,
                (HANDLE a, LPWSTR b, DWORD c, DWORD d), (a, b, c, d))
ROTLINE_FAILING(GetFileAttributes, GetFileAttributesW, DWORD, INVALID_FILE_ATTRIBUTES, (LPCWSTR a),
                (a))
ROTLINE_FAILING(SetFileAttributes, SetFileAttributesW, BOOL, FALSE, (LPCWSTR a, DWORD b), (a, b))
ROTLINE_FAILING(DeleteFile, DeleteFileW, BOOL, FALSE, (LPCWSTR a), (a))

struct StandIn {
    // Index into WinCalls, which also supplies the name a setting is matched against.
    WinCallId id;
    WinFn fn;
};

const StandIn kStandIns[] = {
    {kWinCreateFile, reinterpret_cast<WinFn>(FailingCreateFile)},
    {kWinReadFile, reinterpret_cast<WinFn>(FailingReadFile)},
    {kWinWriteFile, reinterpret_cast<WinFn>(FailingWriteFile)},
    {kWinFlushFileBuffers, reinterpret_cast<WinFn>(FailingFlushFileBuffers)},
    {kWinSetFileInformationByHandle, reinterpret_cast<WinFn>(FailingSetFileInformationByHandle)},
    {kWinGetFileInformationByHandle, reinterpret_cast<WinFn>(FailingGetFileInformationByHandle)},
    {kWinMoveFileEx, reinterpret_cast<WinFn>(FailingMoveFileEx)},
    {kWinReOpenFile, reinterpret_cast<WinFn>(FailingReOpenFile)},
    {kWinReplaceFile, reinterpret_cast<WinFn>(FailingReplaceFile)},
    {kWinGetKernelObjectSecurity, reinterpret_cast<WinFn>(FailingGetKernelObjectSecurity)},
    {kWinSetKernelObjectSecurity, reinterpret_cast<WinFn>(FailingSetKernelObjectSecurity)},
    {kWinGetFileInformationByHandleEx,
     reinterpret_cast<WinFn>(FailingGetFileInformationByHandleEx)},
    {kWinLockFileEx, reinterpret_cast<WinFn>(FailingLockFileEx)},
    {kWinUnlockFileEx, reinterpret_cast<WinFn>(FailingUnlockFileEx)},
    {kWinFindFirstFile, reinterpret_cast<WinFn>(FailingFindFirstFile)},
    {kWinFindNextFile, reinterpret_cast<WinFn>(FailingFindNextFile)},
    {kWinGetFinalPathNameByHandle, reinterpret_cast<WinFn>(FailingGetFinalPathNameByHandle)},
    {kWinGetFileAttributes, reinterpret_cast<WinFn>(FailingGetFileAttributes)},
    {kWinSetFileAttributes, reinterpret_cast<WinFn>(FailingSetFileAttributes)},
    {kWinDeleteFile, reinterpret_cast<WinFn>(FailingDeleteFile)},
};

// Compares the first length characters of a, which need not end there, with the whole of b. A
// shorter b differs at its terminator, so it is not read past its end.
bool SameName(const char* a, const char* b, uint32_t length) {
    for (uint32_t i = 0; i < length; i++)
        if (a[i] != b[i] || a[i] == 0)
            return false;
    // Refuses a mere prefix: "Read" against "ReadFile" agrees for 4 characters, but b[4] is 'F'.
    return b[length] == 0;
}

} // namespace

bool HostSetTestFault(const char* setting) {
    uint32_t colon = 0;
    while (setting[colon] != 0 && setting[colon] != ':')
        colon++;
    // Both a name ended by a colon and at least one character after it are required.
    if (setting[colon] != ':' || setting[colon + 1] == 0)
        return false;
    DWORD error = 0;
    for (const char* c = setting + colon + 1; *c != 0; c++) {
        // Tested before the multiplication so that it cannot overflow: 0xFFFFFFF is 268435455, and
        // ten times that plus 9 is 2684354559, which still fits 32 bits. A larger value followed
        // by another digit is refused.
        if (*c < '0' || *c > '9' || error > 0xFFFFFFF)
            return false;
        error = error * 10 + static_cast<DWORD>(*c - '0');
    }
    for (const StandIn& standIn : kStandIns)
        if (SameName(setting, WinCalls[standIn.id].name.text, colon)) {
            // Reached only when number and name are both good, so a refused setting leaves the
            // error and the table unchanged.
            FaultError = error;
            WinCalls[standIn.id].standIn = standIn.fn;
            return true;
        }
    return false;
}
