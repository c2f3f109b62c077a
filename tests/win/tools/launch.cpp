// Starts a Windows program with exactly the command line a user would type: its
// quoted name, a blank and the text of ROTLINE_LAUNCH_TAIL as it is. Wine builds
// a program's command line from the Linux arguments, quoting any with a blank or
// a tab and an empty one; this way a Windows program gets the very command tail
// that the Linux build gets from the same arguments joined by blanks.
//
//   launch <program>     (ROTLINE_LAUNCH_TAIL in the environment, removed for the program)
//
// Exit: the program's exit code; 120 when it cannot be started.
#include "toolkit.h"

namespace {

constexpr wchar_t kTailVariable[] = L"ROTLINE_LAUNCH_TAIL";
wchar_t CommandLine[32768];

bool Append(uint32_t* at, const wchar_t* text, uint32_t count) {
    if (*at + count >= sizeof CommandLine / sizeof CommandLine[0])
        return false;
    for (uint32_t i = 0; i < count; i++)
        CommandLine[(*at)++] = text[i];
    CommandLine[*at] = 0;
    return true;
}

uint32_t Length(const wchar_t* text) {
    uint32_t n = 0;
    while (text[n] != 0)
        n++;
    return n;
}

// Standard handles the program can inherit, as a shell passes its own on.
void MakeInheritable(DWORD which, HANDLE* handle) {
    *handle = GetStdHandle(which);
    if (*handle != nullptr && *handle != INVALID_HANDLE_VALUE)
        SetHandleInformation(*handle, HANDLE_FLAG_INHERIT, HANDLE_FLAG_INHERIT);
}

} // namespace

uint32_t ToolMain(const ToolArgs& args) {
    static wchar_t tail[32768];
    if (args.count != 1) {
        PutText("usage: launch <program>\n");
        return 120;
    }
    DWORD tailLength = GetEnvironmentVariableW(kTailVariable, tail, sizeof tail / sizeof tail[0]);
    if (tailLength >= sizeof tail / sizeof tail[0])
        return 120;
    SetEnvironmentVariableW(kTailVariable, nullptr);
    uint32_t at = 0;
    if (!Append(&at, L"\"", 1) || !Append(&at, args.arg[0], Length(args.arg[0])) ||
        !Append(&at, L"\"", 1) || (tailLength > 0 && !Append(&at, L" ", 1)) ||
        !Append(&at, tail, tailLength))
        return 120;

    STARTUPINFOW start = {};
    start.cb = sizeof start;
    start.dwFlags = STARTF_USESTDHANDLES;
    MakeInheritable(STD_INPUT_HANDLE, &start.hStdInput);
    MakeInheritable(STD_OUTPUT_HANDLE, &start.hStdOutput);
    MakeInheritable(STD_ERROR_HANDLE, &start.hStdError);
    PROCESS_INFORMATION started = {};
    if (!CreateProcessW(args.arg[0], CommandLine, nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                        &start, &started)) {
        PutText("cannot start the program: ");
        PutHex(GetLastError());
        PutText("\n");
        return 120;
    }
    CloseHandle(started.hThread);
    WaitForSingleObject(started.hProcess, INFINITE);
    DWORD code = 120;
    GetExitCodeProcess(started.hProcess, &code);
    CloseHandle(started.hProcess);
    return code;
}
