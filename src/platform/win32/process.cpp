#include "platform/machine.h"
#include "platform/win32/winhost.h"

namespace {

// Held while the image is replaced; a break waits on it, then ends the run.
CRITICAL_SECTION BreakGate;

BOOL WINAPI OnConsoleEvent(DWORD event) {
    EnterCriticalSection(&BreakGate);
    if (event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT)
        ExitProcess(kExitBreak);
    // Closing the console, logging off, shutting down: the system's own end, once
    // the image is whole.
    LeaveCriticalSection(&BreakGate);
    return FALSE;
}

bool IsBlank(wchar_t c) {
    return c == L' ' || c == L'\t';
}

} // namespace

void HostStart() {
    // A failing drive fails the call, as the DOS build's critical-error handler
    // does; no dialog waits for a user who may not be there.
    SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
    InitializeCriticalSection(&BreakGate);
    // Ctrl-C ends the run even where the parent started it with Ctrl-C ignored
    // (a new process group), as a break ends a DOS program.
    SetConsoleCtrlHandler(nullptr, FALSE);
    SetConsoleCtrlHandler(OnConsoleEvent, TRUE);
}

void HoldBreaks() {
    EnterCriticalSection(&BreakGate);
}

void ReleaseBreaks() {
    LeaveCriticalSection(&BreakGate);
}

void HostExit(uint8_t code) {
    ExitProcess(code);
}

void HostSleep(uint16_t milliseconds) {
    Sleep(milliseconds);
}

// The pseudo-variables of the current directory of each drive ("=C:=C:\...")
// are no environment strings of a DOS program.
void HostVisitEnvironment(void (*take)(void* context, const char* entry, uint32_t length),
                          void* context) {
    static char entry[4 * kWideMax];
    wchar_t* block = GetEnvironmentStringsW();
    if (block == nullptr)
        return;
    for (const wchar_t* at = block; *at != 0;) {
        int units = 0;
        while (at[units] != 0)
            units++;
        uint32_t length = 0;
        if (at[0] != L'=' && NarrowText(at, units, entry, sizeof entry, &length))
            take(context, entry, length);
        at += units + 1;
    }
    FreeEnvironmentStringsW(block);
}

namespace {

enum class Lookup : uint8_t { kFound, kNotSet, kNotSpellable };

// As GetEnvironmentVariableW finds it: the name (nameLength bytes in the
// narrow form) without regard to case. A value without an exact form in the
// OEM code page is no value, but it is there: that is told apart.
Lookup LookUpVariable(const char* name, uint32_t nameLength, char* bytes, uint32_t capacity,
                      uint32_t* length) {
    static wchar_t wideName[256], found[kWideMax];
    *length = 0;
    if (nameLength == 0 || !WidenText(name, nameLength, wideName, 256))
        return Lookup::kNotSet;
    for (const wchar_t* c = wideName; *c != 0; c++)
        if (*c == L'=')
            return Lookup::kNotSet;
    DWORD units = GetEnvironmentVariableW(wideName, found, kWideMax);
    if (units == 0 || units >= kWideMax)
        return Lookup::kNotSet;
    if (!NarrowText(found, static_cast<int>(units), bytes, capacity, length))
        return Lookup::kNotSpellable;
    return Lookup::kFound;
}

} // namespace

uint32_t HostFindEnvironmentValue(const uint8_t* key, uint8_t keyLength, uint8_t* value,
                                  uint8_t room) {
    static char bytes[4 * kWideMax];
    uint32_t length = 0;
    if (keyLength < 2 || key[keyLength - 1] != '=' ||
        LookUpVariable(reinterpret_cast<const char*>(key), keyLength - 1u, bytes, sizeof bytes,
                       &length) != Lookup::kFound)
        return 0;
    for (uint32_t copied = 0; copied < room && copied < length; copied++)
        value[copied] = static_cast<uint8_t>(bytes[copied]);
    return length;
}

bool HostValueUnspellable(const char* name, uint32_t* codePage) {
    static char bytes[4 * kWideMax];
    uint32_t nameLength = 0, length = 0;
    while (name[nameLength] != 0)
        nameLength++;
    if (LookUpVariable(name, nameLength, bytes, sizeof bytes, &length) != Lookup::kNotSpellable)
        return false;
    *codePage = GetOEMCP();
    return true;
}

// The program's name ends at its closing quote or at the first blank, as the
// system's loader takes it; the blanks behind it separate it from the tail.
uint16_t HostCommandTail(char* tail, uint16_t capacity) {
    static char bytes[4 * kWideMax];
    const wchar_t* line = GetCommandLineW();
    if (*line == L'"') {
        line++;
        while (*line != 0 && *line != L'"')
            line++;
        if (*line == L'"')
            line++;
    } else {
        while (*line != 0 && !IsBlank(*line))
            line++;
    }
    while (IsBlank(*line))
        line++;
    int n = WideCharToMultiByte(CP_OEMCP, WC_NO_BEST_FIT_CHARS, line, -1, bytes, sizeof bytes, "?",
                                nullptr);
    // Counted past capacity by one at most: a tail too long for the PSP is
    // known as such and never taken cut.
    uint16_t length = 0;
    while (n > 1 && length <= capacity && bytes[length] != 0) {
        if (length < capacity)
            tail[length] = bytes[length];
        length++;
    }
    return length;
}

uint32_t HostCodeOffset(const void* code) {
    uintptr_t base = reinterpret_cast<uintptr_t>(GetModuleHandleW(nullptr));
    return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(code) - base);
}

// Relative to the image base, as the section table has it: the same wherever
// the system placed the image.
void LinkAddressOf(const void* variable, uint16_t* segment, uint32_t* address) {
    uintptr_t base = reinterpret_cast<uintptr_t>(GetModuleHandleW(nullptr));
    *segment = 0;
    *address = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(variable) - base);
}
