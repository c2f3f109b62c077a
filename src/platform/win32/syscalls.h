// Every system call the Windows host makes on files and on its own image goes
// through this table, so that a test can put a failing stand-in in place of
// one entry, as the POSIX host's table (posix/syscalls.h) allows. An entry
// without a stand-in calls the system; only the test build sets one, and only
// it keeps the calls' names, by which a test finds the entry.
#pragma once

#include <windows.h>

#include "platform/testing/hooks.h"

enum WinCallId : int {
    kWinCreateFile,
    kWinReadFile,
    kWinWriteFile,
    kWinFlushFileBuffers,
    kWinSetFileInformationByHandle,
    kWinGetFileInformationByHandle,
    kWinGetFileInformationByHandleEx,
    kWinMoveFileEx,
    kWinLockFileEx,
    kWinUnlockFileEx,
    kWinFindFirstFile,
    kWinFindNextFile,
    kWinGetFinalPathNameByHandle,
    kWinReOpenFile,
    kWinGetFileAttributes,
    kWinSetFileAttributes,
    kWinDeleteFile,
    kWinReplaceFile,
    kWinGetKernelObjectSecurity,
    kWinSetKernelObjectSecurity,
    kWinCallCount
};

// Any function pointer; each stand-in is cast back to its own type at the call.
using WinFn = void (*)();

struct WinCallEntry {
    [[no_unique_address]] TestName name;
    WinFn standIn;
};

extern WinCallEntry WinCalls[kWinCallCount];

template <typename F> inline F WinStandIn(WinCallId id) {
    return reinterpret_cast<F>(WinCalls[id].standIn);
}

inline HANDLE WinCreateFile(LPCWSTR path, DWORD access, DWORD share, LPSECURITY_ATTRIBUTES security,
                            DWORD disposition, DWORD flags, HANDLE model) {
    if (WinCalls[kWinCreateFile].standIn != nullptr)
        return WinStandIn<HANDLE(WINAPI*)(LPCWSTR, DWORD, DWORD, LPSECURITY_ATTRIBUTES, DWORD,
                                          DWORD, HANDLE)>(kWinCreateFile)(
            path, access, share, security, disposition, flags, model);
    return CreateFileW(path, access, share, security, disposition, flags, model);
}
inline BOOL WinReadFile(HANDLE file, LPVOID buffer, DWORD count, LPDWORD done, LPOVERLAPPED at) {
    if (WinCalls[kWinReadFile].standIn != nullptr)
        return WinStandIn<BOOL(WINAPI*)(HANDLE, LPVOID, DWORD, LPDWORD, LPOVERLAPPED)>(
            kWinReadFile)(file, buffer, count, done, at);
    return ReadFile(file, buffer, count, done, at);
}
inline BOOL WinWriteFile(HANDLE file, LPCVOID buffer, DWORD count, LPDWORD done, LPOVERLAPPED at) {
    if (WinCalls[kWinWriteFile].standIn != nullptr)
        return WinStandIn<BOOL(WINAPI*)(HANDLE, LPCVOID, DWORD, LPDWORD, LPOVERLAPPED)>(
            kWinWriteFile)(file, buffer, count, done, at);
    return WriteFile(file, buffer, count, done, at);
}
inline BOOL WinFlushFileBuffers(HANDLE file) {
    if (WinCalls[kWinFlushFileBuffers].standIn != nullptr)
        return WinStandIn<BOOL(WINAPI*)(HANDLE)>(kWinFlushFileBuffers)(file);
    return FlushFileBuffers(file);
}
inline BOOL WinSetFileInformationByHandle(HANDLE file, FILE_INFO_BY_HANDLE_CLASS kind, LPVOID info,
                                          DWORD size) {
    if (WinCalls[kWinSetFileInformationByHandle].standIn != nullptr)
        return WinStandIn<BOOL(WINAPI*)(HANDLE, FILE_INFO_BY_HANDLE_CLASS, LPVOID, DWORD)>(
            kWinSetFileInformationByHandle)(file, kind, info, size);
    return SetFileInformationByHandle(file, kind, info, size);
}
inline BOOL WinGetFileInformationByHandle(HANDLE file, LPBY_HANDLE_FILE_INFORMATION info) {
    if (WinCalls[kWinGetFileInformationByHandle].standIn != nullptr)
        return WinStandIn<BOOL(WINAPI*)(HANDLE, LPBY_HANDLE_FILE_INFORMATION)>(
            kWinGetFileInformationByHandle)(file, info);
    return GetFileInformationByHandle(file, info);
}
inline BOOL WinGetFileInformationByHandleEx(HANDLE file, FILE_INFO_BY_HANDLE_CLASS kind,
                                            LPVOID info, DWORD size) {
    if (WinCalls[kWinGetFileInformationByHandleEx].standIn != nullptr)
        return WinStandIn<BOOL(WINAPI*)(HANDLE, FILE_INFO_BY_HANDLE_CLASS, LPVOID, DWORD)>(
            kWinGetFileInformationByHandleEx)(file, kind, info, size);
    return GetFileInformationByHandleEx(file, kind, info, size);
}
inline BOOL WinMoveFileEx(LPCWSTR from, LPCWSTR to, DWORD flags) {
    if (WinCalls[kWinMoveFileEx].standIn != nullptr)
        return WinStandIn<BOOL(WINAPI*)(LPCWSTR, LPCWSTR, DWORD)>(kWinMoveFileEx)(from, to, flags);
    return MoveFileExW(from, to, flags);
}
inline BOOL WinLockFileEx(HANDLE file, DWORD flags, DWORD reserved, DWORD low, DWORD high,
                          LPOVERLAPPED at) {
    if (WinCalls[kWinLockFileEx].standIn != nullptr)
        return WinStandIn<BOOL(WINAPI*)(HANDLE, DWORD, DWORD, DWORD, DWORD, LPOVERLAPPED)>(
            kWinLockFileEx)(file, flags, reserved, low, high, at);
    return LockFileEx(file, flags, reserved, low, high, at);
}
inline BOOL WinUnlockFileEx(HANDLE file, DWORD reserved, DWORD low, DWORD high, LPOVERLAPPED at) {
    if (WinCalls[kWinUnlockFileEx].standIn != nullptr)
        return WinStandIn<BOOL(WINAPI*)(HANDLE, DWORD, DWORD, DWORD, LPOVERLAPPED)>(
            kWinUnlockFileEx)(file, reserved, low, high, at);
    return UnlockFileEx(file, reserved, low, high, at);
}
inline HANDLE WinFindFirstFile(LPCWSTR pattern, LPWIN32_FIND_DATAW found) {
    if (WinCalls[kWinFindFirstFile].standIn != nullptr)
        return WinStandIn<HANDLE(WINAPI*)(LPCWSTR, LPWIN32_FIND_DATAW)>(kWinFindFirstFile)(pattern,
                                                                                           found);
    return FindFirstFileW(pattern, found);
}
inline BOOL WinFindNextFile(HANDLE search, LPWIN32_FIND_DATAW found) {
    if (WinCalls[kWinFindNextFile].standIn != nullptr)
        return WinStandIn<BOOL(WINAPI*)(HANDLE, LPWIN32_FIND_DATAW)>(kWinFindNextFile)(search,
                                                                                       found);
    return FindNextFileW(search, found);
}
inline DWORD WinGetFinalPathNameByHandle(HANDLE file, LPWSTR path, DWORD capacity, DWORD flags) {
    if (WinCalls[kWinGetFinalPathNameByHandle].standIn != nullptr)
        return WinStandIn<DWORD(WINAPI*)(HANDLE, LPWSTR, DWORD, DWORD)>(
            kWinGetFinalPathNameByHandle)(file, path, capacity, flags);
    return GetFinalPathNameByHandleW(file, path, capacity, flags);
}
inline HANDLE WinReOpenFile(HANDLE file, DWORD access, DWORD share, DWORD flags) {
    if (WinCalls[kWinReOpenFile].standIn != nullptr)
        return WinStandIn<HANDLE(WINAPI*)(HANDLE, DWORD, DWORD, DWORD)>(kWinReOpenFile)(
            file, access, share, flags);
    return ReOpenFile(file, access, share, flags);
}
inline DWORD WinGetFileAttributes(LPCWSTR path) {
    if (WinCalls[kWinGetFileAttributes].standIn != nullptr)
        return WinStandIn<DWORD(WINAPI*)(LPCWSTR)>(kWinGetFileAttributes)(path);
    return GetFileAttributesW(path);
}
inline BOOL WinSetFileAttributes(LPCWSTR path, DWORD attributes) {
    if (WinCalls[kWinSetFileAttributes].standIn != nullptr)
        return WinStandIn<BOOL(WINAPI*)(LPCWSTR, DWORD)>(kWinSetFileAttributes)(path, attributes);
    return SetFileAttributesW(path, attributes);
}
inline BOOL WinDeleteFile(LPCWSTR path) {
    if (WinCalls[kWinDeleteFile].standIn != nullptr)
        return WinStandIn<BOOL(WINAPI*)(LPCWSTR)>(kWinDeleteFile)(path);
    return DeleteFileW(path);
}
inline BOOL WinReplaceFile(LPCWSTR replaced, LPCWSTR replacement, LPCWSTR backup, DWORD flags) {
    if (WinCalls[kWinReplaceFile].standIn != nullptr)
        return WinStandIn<BOOL(WINAPI*)(LPCWSTR, LPCWSTR, LPCWSTR, DWORD, LPVOID, LPVOID)>(
            kWinReplaceFile)(replaced, replacement, backup, flags, nullptr, nullptr);
    return ReplaceFileW(replaced, replacement, backup, flags, nullptr, nullptr);
}
inline BOOL WinGetKernelObjectSecurity(HANDLE object, SECURITY_INFORMATION wanted,
                                       PSECURITY_DESCRIPTOR security, DWORD size, LPDWORD needed) {
    if (WinCalls[kWinGetKernelObjectSecurity].standIn != nullptr)
        return WinStandIn<BOOL(WINAPI*)(HANDLE, SECURITY_INFORMATION, PSECURITY_DESCRIPTOR, DWORD,
                                        LPDWORD)>(kWinGetKernelObjectSecurity)(
            object, wanted, security, size, needed);
    return GetKernelObjectSecurity(object, wanted, security, size, needed);
}
inline BOOL WinSetKernelObjectSecurity(HANDLE object, SECURITY_INFORMATION given,
                                       PSECURITY_DESCRIPTOR security) {
    if (WinCalls[kWinSetKernelObjectSecurity].standIn != nullptr)
        return WinStandIn<BOOL(WINAPI*)(HANDLE, SECURITY_INFORMATION, PSECURITY_DESCRIPTOR)>(
            kWinSetKernelObjectSecurity)(object, given, security);
    return SetKernelObjectSecurity(object, given, security);
}
