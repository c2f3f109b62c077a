/*
 * Converts text between OEM bytes and UTF-16, whole or not at all: on false the output buffer may
 * be unset or partly written.
 */
#include "platform/win32/winhost.h"

bool WidenText(const char* bytes, uint32_t length, wchar_t* wide, uint32_t capacity) {
    if (capacity == 0 || length >= capacity)
        return false;
    // The system call fails on a length of zero, so empty text is answered here.
    if (length == 0) {
        wide[0] = 0;
        return true;
    }
    int count = MultiByteToWideChar(CP_OEMCP, MB_ERR_INVALID_CHARS, bytes, static_cast<int>(length),
                                    wide, static_cast<int>(capacity - 1));
    if (count <= 0)
        return false;
    wide[count] = 0;
    return true;
}

bool WidenPath(const HostPath& path, wchar_t* wide) {
    return WidenText(path.text, path.length, wide, kWideMax);
}

bool NarrowText(const wchar_t* wide, int count, char* bytes, uint32_t capacity, uint32_t* length) {
    *length = 0;
    if (capacity == 0)
        return false;
    if (count == 0 || (count < 0 && wide[0] == 0)) {
        bytes[0] = 0;
        return true;
    }
    BOOL substituted = FALSE;
    // With count -1 the source's zero takes room too: at capacity 4, "abc" passes as count 3 but
    // fails as -1.
    int n = WideCharToMultiByte(CP_OEMCP, WC_NO_BEST_FIT_CHARS, wide, count, bytes,
                                static_cast<int>(capacity - 1), nullptr, &substituted);
    if (n <= 0 || substituted)
        return false;
    // A zero-terminated source brought its zero along.
    if (count < 0)
        n--;
    bytes[n] = 0;
    *length = static_cast<uint32_t>(n);
    return true;
}

// "C:\a\b" gives 4 and "C:\a" gives 2; "\a" gives 0, just as no separator does.
uint32_t DirectoryLength(const wchar_t* path) {
    uint32_t last = 0;
    for (uint32_t i = 0; path[i] != 0; i++)
        if (path[i] == L'\\' || path[i] == L'/')
            last = i;
    return last;
}
