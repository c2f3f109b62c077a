// What the Windows host tells of a failure in its own words: the system's
// message for its error and the path as Windows spells it, in UTF-8.
#include "platform/win32/winhost.h"

uint32_t HostErrorOfDosResult(uint16_t result) {
    switch (result) {
    case kShortRead:
        return ERROR_HANDLE_EOF;
    case kShortWrite:
        return ERROR_DISK_FULL;
    case kDosWriteProtected:
        return ERROR_WRITE_PROTECT;
    default:
        // Windows' codes continue the DOS ones.
        return result <= kDosLockViolation || result == kDosBrokenPipe ? result : 0;
    }
}

void HostErrorText(uint32_t error, char* text, uint32_t capacity) {
    if (capacity == 0)
        return;
    text[0] = 0;
    static wchar_t message[1024];
    DWORD length = FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                                  nullptr, error, 0, message, 1024, nullptr);
    // The system's messages end in a full stop and a line end; the line goes on.
    while (length > 0 && (message[length - 1] == L'\r' || message[length - 1] == L'\n' ||
                          message[length - 1] == L' ' || message[length - 1] == L'.'))
        length--;
    if (length == 0)
        return;
    int n = WideCharToMultiByte(CP_UTF8, 0, message, static_cast<int>(length), text,
                                static_cast<int>(capacity - 1), nullptr, nullptr);
    text[n > 0 ? n : 0] = 0;
}

void HostSpellPath(const char* dosPath, HostPath* path) {
    static wchar_t wide[kWideMax];
    static wchar_t full[kWideMax];
    path->length = 0;
    path->text[0] = 0;
    uint32_t length = 0;
    while (dosPath[length] != 0)
        length++;
    const wchar_t* spelled = full;
    if (!WidenText(dosPath, length, wide, kWideMax))
        return;
    DWORD got = GetFullPathNameW(wide, kWideMax, full, nullptr);
    if (got == 0 || got >= kWideMax)
        spelled = wide;
    int n =
        WideCharToMultiByte(CP_UTF8, 0, spelled, -1, path->text, kHostPathMax, nullptr, nullptr);
    if (n <= 0) {
        path->text[0] = 0;
        return;
    }
    path->length = static_cast<uint16_t>(n - 1);
}

HostDialect HostWordsDialect() {
    return HostDialect::kWindows;
}
