// What the Windows host's files share: the narrow form to and from UTF-16, DOS
// results for Windows errors, and handles as the PC keeps them.
#pragma once

#include <windows.h>

#include "platform/pc/host.h"

// Long enough for any path the system gives (32767 UTF-16 units and the zero).
inline constexpr uint32_t kWideMax = 32768;

// The narrow bytes as UTF-16, zero-terminated. False where a byte sequence is
// no character of the OEM code page, or the text would not fit.
bool WidenText(const char* bytes, uint32_t length, wchar_t* wide, uint32_t capacity);
bool WidenPath(const HostPath& path, wchar_t* wide);
// UTF-16 (count units, or zero-terminated for -1) as narrow bytes,
// zero-terminated; *length is the bytes. False where a character has no exact
// byte form (no best-fit look-alike: one could be a "\" or a quote), or the
// bytes would not fit.
bool NarrowText(const wchar_t* wide, int count, char* bytes, uint32_t capacity, uint32_t* length);

// A handle for asking about a file or directory only, links followed, shared
// with every other opener.
HANDLE OpenForInfo(const wchar_t* path);

// Whether handle is a console's, to which text goes as characters, not bytes.
bool IsConsole(HANDLE handle);

// The DOS result for a Windows error, which is kept as the host's last
// (HostTakeError).
uint16_t DosResultFromWindows(DWORD error);

inline HANDLE HandleOf(HostFile file) {
    return reinterpret_cast<HANDLE>(file.value);
}

inline HostFile FileOf(HANDLE handle) {
    return HostFile{reinterpret_cast<intptr_t>(handle)};
}

// While held, a break waits (the replacement of the image holds it).
void HoldBreaks();
void ReleaseBreaks();
// Whether the running image is being replaced just now.
bool ReplacingImage();

// The part of a path up to its last separator, without it; 0 for none.
uint32_t DirectoryLength(const wchar_t* path);
