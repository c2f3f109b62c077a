// Starts a Windows program with exactly the command line a user would type: its
// quoted name, a blank and the tail given. Wine builds a program's command line
// from the Linux arguments, quoting any with a blank or a tab and an empty one,
// and takes their bytes for UTF-8; this way a Windows program gets the very
// command tail, byte for byte in the OEM code page, that the Linux build gets
// from the same arguments joined by blanks.
//
//   launch <program>     ROTLINE_LAUNCH_TAIL in the environment: the tail's
//                        bytes in hexadecimal, two digits each; removed for
//                        the program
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

int HexDigit(wchar_t c) {
    if (c >= L'0' && c <= L'9')
        return c - L'0';
    if (c >= L'a' && c <= L'f')
        return c - L'a' + 10;
    if (c >= L'A' && c <= L'F')
        return c - L'A' + 10;
    return -1;
}

// The tail's bytes from their hexadecimal digits, as characters of the OEM
// code page; the number of characters, or -1 for digits that are none.
int TailFromHex(const wchar_t* digits, DWORD count, wchar_t* tail, int capacity) {
    static char bytes[16384];
    if (count % 2 != 0 || count / 2 > sizeof bytes)
        return -1;
    for (DWORD i = 0; i < count; i += 2) {
        int high = HexDigit(digits[i]), low = HexDigit(digits[i + 1]);
        if (high < 0 || low < 0)
            return -1;
        bytes[i / 2] = static_cast<char>(high << 4 | low);
    }
    if (count == 0)
        return 0;
    int n = MultiByteToWideChar(CP_OEMCP, 0, bytes, static_cast<int>(count / 2), tail, capacity);
    return n > 0 ? n : -1;
}

uint32_t ToolMain(const ToolArgs& args) {
    static wchar_t digits[32768], tail[16384];
    if (args.count != 1) {
        PutText("usage: launch <program>\n");
        return 120;
    }
    DWORD count = GetEnvironmentVariableW(kTailVariable, digits, sizeof digits / sizeof digits[0]);
    int tailLength = TailFromHex(digits, count, tail, sizeof tail / sizeof tail[0]);
    if (count >= sizeof digits / sizeof digits[0] || tailLength < 0) {
        PutText("launch: ROTLINE_LAUNCH_TAIL is no hexadecimal text\n");
        return 120;
    }
    SetEnvironmentVariableW(kTailVariable, nullptr);
    uint32_t at = 0;
    if (!Append(&at, L"\"", 1) || !Append(&at, args.arg[0], Length(args.arg[0])) ||
        !Append(&at, L"\"", 1) || (tailLength > 0 && !Append(&at, L" ", 1)) ||
        !Append(&at, tail, static_cast<uint32_t>(tailLength)))
        return 120;

    STARTUPINFOW start = {};
    start.cb = sizeof start;
    start.dwFlags = STARTF_USESTDHANDLES;
    MakeInheritable(STD_INPUT_HANDLE, &start.hStdInput);
    MakeInheritable(STD_OUTPUT_HANDLE, &start.hStdOutput);
    MakeInheritable(STD_ERROR_HANDLE, &start.hStdError);
    // Wine on a loaded machine now and then fails to start a process at all
    // (ERROR_INTERNAL_ERROR); nothing of the program has run then, and it is
    // started again.
    PROCESS_INFORMATION started = {};
    bool running = false;
    for (int attempt = 0; attempt < 5 && !running; attempt++) {
        running = CreateProcessW(args.arg[0], CommandLine, nullptr, nullptr, TRUE, 0, nullptr,
                                 nullptr, &start, &started) != 0;
        if (!running && GetLastError() != ERROR_INTERNAL_ERROR)
            break;
        if (!running)
            Sleep(200);
    }
    if (!running) {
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
