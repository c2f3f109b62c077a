// Starts a Windows program with exactly the command line a user would type: its
// quoted name, a blank and the tail given. Wine builds a program's command line
// from the Linux arguments, quoting any with a blank or a tab and an empty one,
// and takes their bytes for UTF-8; this way a Windows program gets the very
// command tail, byte for byte in the OEM code page, that the Linux build gets
// from the same arguments joined by blanks.
//
//   launch <program>                     ROTLINE_LAUNCH_TAIL in the environment: the
//                                        tail's bytes in hexadecimal, two digits each;
//                                        removed for the program
//   launch suspended <output> <program>  the program created suspended, its standard
//                                        output and error into the file output; prints
//                                        "suspended", and lets it run once standard
//                                        input closes
//   launch many <n> <program>            n runs at once: all created suspended, then
//                                        all let go together, their output discarded;
//                                        prints each one's exit code, a line each
//
// Exit: the program's exit code (many: 0); 120 when it cannot be started.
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

// The command line: the program's quoted name, a blank and the tail.
bool MakeCommandLine(const wchar_t* program) {
    static wchar_t digits[32768], tail[16384];
    DWORD count = GetEnvironmentVariableW(kTailVariable, digits, sizeof digits / sizeof digits[0]);
    int tailLength = TailFromHex(digits, count, tail, sizeof tail / sizeof tail[0]);
    if (count >= sizeof digits / sizeof digits[0] || tailLength < 0) {
        PutText("launch: ROTLINE_LAUNCH_TAIL is no hexadecimal text\n");
        return false;
    }
    SetEnvironmentVariableW(kTailVariable, nullptr);
    uint32_t at = 0;
    return Append(&at, L"\"", 1) && Append(&at, program, Length(program)) &&
           Append(&at, L"\"", 1) && (tailLength == 0 || Append(&at, L" ", 1)) &&
           Append(&at, tail, static_cast<uint32_t>(tailLength));
}

// Standard input as the launcher's; output and error to output where given,
// else the launcher's.
bool Start(const wchar_t* program, DWORD flags, HANDLE output, PROCESS_INFORMATION* started) {
    STARTUPINFOW start = {};
    start.cb = sizeof start;
    start.dwFlags = STARTF_USESTDHANDLES;
    MakeInheritable(STD_INPUT_HANDLE, &start.hStdInput);
    MakeInheritable(STD_OUTPUT_HANDLE, &start.hStdOutput);
    MakeInheritable(STD_ERROR_HANDLE, &start.hStdError);
    if (output != nullptr)
        start.hStdOutput = start.hStdError = output;
    // Wine on a loaded machine now and then fails to start a process at all
    // (ERROR_INTERNAL_ERROR); nothing of the program has run then, and it is
    // started again.
    for (int attempt = 0; attempt < 5; attempt++) {
        if (CreateProcessW(program, CommandLine, nullptr, nullptr, TRUE, flags, nullptr, nullptr,
                           &start, started))
            return true;
        if (GetLastError() != ERROR_INTERNAL_ERROR)
            break;
        Sleep(200);
    }
    PutText("cannot start the program: ");
    PutHex(GetLastError());
    PutText("\n");
    return false;
}

uint32_t EndOf(HANDLE process) {
    WaitForSingleObject(process, INFINITE);
    DWORD code = 120;
    GetExitCodeProcess(process, &code);
    CloseHandle(process);
    return code;
}

HANDLE InheritableFile(const wchar_t* name, DWORD disposition) {
    SECURITY_ATTRIBUTES inherited = {sizeof inherited, nullptr, TRUE};
    return CreateFileW(name, GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherited,
                       disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
}

uint32_t RunSuspended(const wchar_t* outputName, const wchar_t* program) {
    HANDLE output = InheritableFile(outputName, CREATE_ALWAYS);
    PROCESS_INFORMATION started = {};
    if (output == INVALID_HANDLE_VALUE || !Start(program, CREATE_SUSPENDED, output, &started))
        return 120;
    CloseHandle(output);
    PutText("suspended\n");
    char buffer[64];
    DWORD got = 0;
    while (ReadFile(GetStdHandle(STD_INPUT_HANDLE), buffer, sizeof buffer, &got, nullptr) &&
           got > 0) {
    }
    ResumeThread(started.hThread);
    CloseHandle(started.hThread);
    return EndOf(started.hProcess);
}

uint32_t RunMany(uint64_t count, const wchar_t* program) {
    static PROCESS_INFORMATION runs[64];
    if (count == 0 || count > sizeof runs / sizeof runs[0])
        return 120;
    HANDLE discarded = InheritableFile(L"NUL", OPEN_EXISTING);
    if (discarded == INVALID_HANDLE_VALUE)
        return 120;
    uint64_t made = 0;
    while (made < count && Start(program, CREATE_SUSPENDED, discarded, &runs[made]))
        made++;
    for (uint64_t i = 0; i < made; i++) {
        ResumeThread(runs[i].hThread);
        CloseHandle(runs[i].hThread);
    }
    for (uint64_t i = 0; i < made; i++) {
        PutHex(EndOf(runs[i].hProcess));
        PutText("\n");
    }
    CloseHandle(discarded);
    return made == count ? 0 : 120;
}

} // namespace

uint32_t ToolMain(const ToolArgs& args) {
    uint64_t count = 0;
    const wchar_t* program = args.count >= 1 ? args.arg[args.count - 1] : nullptr;
    bool suspended = args.count == 3 && SameText(args.arg[0], "suspended");
    bool many =
        args.count == 3 && SameText(args.arg[0], "many") && ParseNumber(args.arg[1], &count);
    if (args.count != 1 && !suspended && !many) {
        PutText("usage: launch [suspended <output> | many <n>] <program>\n");
        return 120;
    }
    if (!MakeCommandLine(program))
        return 120;
    if (suspended)
        return RunSuspended(args.arg[1], program);
    if (many)
        return RunMany(count, program);
    PROCESS_INFORMATION started = {};
    if (!Start(program, 0, nullptr, &started))
        return 120;
    CloseHandle(started.hThread);
    return EndOf(started.hProcess);
}
