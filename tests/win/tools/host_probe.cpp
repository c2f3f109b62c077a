// The Windows host's calls, one at a time, for the tests of the host itself:
//
//   host_probe tail [...]            prints the command tail the host gives
//   host_probe env <name>            prints the environment string of name
//   host_probe find <name>           prints the value the host finds for name
//   host_probe patch <offset> <byte> replaces the program's own file with a copy
//                                    whose byte at offset is changed, as the
//                                    self-update does; exit 0 or the DOS result
//   host_probe wait                  prints "waiting", then waits for a break
//   host_probe hold <ms>             holds breaks as the replacement does: prints
//                                    "held", waits ms, makes the file "released",
//                                    lets breaks through and waits for one
//   host_probe bytewise <text>       the text in UTF-8 and a line end to standard
//                                    error, one byte a write
#include "platform/pc/host.h"
#include "platform/win32/winhost.h"
#include "toolkit.h"

namespace {

struct Wanted {
    const char* name;
    uint32_t length;
    bool found;
};

void PrintIfNamed(void* context, const char* entry, uint32_t length) {
    Wanted* wanted = static_cast<Wanted*>(context);
    uint32_t i = 0;
    while (i < wanted->length && i < length && entry[i] == wanted->name[i])
        i++;
    if (i != wanted->length || i >= length || entry[i] != '=' || wanted->found)
        return;
    wanted->found = true;
    static char line[65536];
    uint32_t n = length < sizeof line - 2 ? length : sizeof line - 2;
    for (uint32_t k = 0; k < n; k++)
        line[k] = entry[k];
    line[n] = '\n';
    line[n + 1] = 0;
    PutText(line);
}

// The reason for the failure the image code gave, as the tests name it.
void PutImageFailure() {
    static const char* const kNames[] = {
        "none",        "not identified",      "replaced",
        "read-only",   "folder read-only",    "owner lost",
        "ACL lost",    "attributes lost",     "capabilities lost",
        "disk full",   "quota full",          "size limit",
        "busy",        "place taken",         "refused",
        "call failed", "stored, not durable", "held by another program"};
    PutText(kNames[static_cast<uint8_t>(HostImageFailureReason())]);
    PutText("\n");
}

// The self-update's write: the running program's own file rewritten with one
// byte changed. Exit 0, or the DOS result with the reason on standard output.
uint16_t PatchOwnImage(uint32_t offset, uint8_t value) {
    if (!HostFindOwnImage()) {
        PutImageFailure();
        return kDosAccessDenied;
    }
    uint16_t result = HostCheckImageWritable();
    uint32_t done = 0;
    if (result == 0)
        result = HostReplaceImage(offset, &value, 1, &done);
    if (result == 0 && done != 1)
        result = kShortWrite;
    if (result != 0) {
        PutImageFailure();
    }
    return result;
}

} // namespace

uint32_t ToolMain(const ToolArgs& args) {
    HostStart();
    static char text[4 * 32768];
    if (args.count >= 1 && SameText(args.arg[0], "tail")) {
        uint16_t length = HostCommandTail(text, 126);
        uint16_t kept = length > 126 ? 126 : length;
        text[kept] = '\n';
        text[kept + 1] = 0;
        PutText(text);
        if (length > 126)
            PutText("longer\n");
        return 0;
    }
    if (args.count == 2 && SameText(args.arg[0], "env")) {
        uint32_t length = 0;
        while (args.arg[1][length] != 0 && length + 1 < sizeof text) {
            text[length] = static_cast<char>(args.arg[1][length]);
            length++;
        }
        Wanted wanted = {text, length, false};
        HostVisitEnvironment(PrintIfNamed, &wanted);
        return wanted.found ? 0 : 1;
    }
    if (args.count == 2 && SameText(args.arg[0], "find")) {
        uint8_t key[256];
        uint32_t length = 0;
        while (args.arg[1][length] != 0 && length < 254) {
            key[length] = static_cast<uint8_t>(args.arg[1][length]);
            length++;
        }
        key[length++] = '=';
        uint8_t value[256];
        uint32_t found = HostFindEnvironmentValue(key, static_cast<uint8_t>(length), value, 255);
        value[found < 255 ? found : 255] = 0;
        PutText(reinterpret_cast<const char*>(value));
        PutText("\n");
        return found > 0 ? 0 : 1;
    }
    constexpr DWORD kLongerThanAnyTest = 120000;
    if (args.count == 1 && SameText(args.arg[0], "wait")) {
        PutText("waiting\n");
        Sleep(kLongerThanAnyTest);
        return 0;
    }
    uint64_t milliseconds = 0;
    if (args.count == 2 && SameText(args.arg[0], "hold") &&
        ParseNumber(args.arg[1], &milliseconds) && milliseconds < kLongerThanAnyTest) {
        HoldBreaks();
        PutText("held\n");
        Sleep(static_cast<DWORD>(milliseconds));
        HANDLE released = CreateFileW(L"released", GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                      FILE_ATTRIBUTE_NORMAL, nullptr);
        CloseHandle(released);
        ReleaseBreaks();
        Sleep(kLongerThanAnyTest);
        return 0;
    }
    if (args.count == 2 && SameText(args.arg[0], "bytewise")) {
        int n = WideCharToMultiByte(CP_UTF8, 0, args.arg[1], -1, text, sizeof text - 1, nullptr,
                                    nullptr);
        if (n <= 0)
            return 120;
        text[n - 1] = '\n';
        for (int i = 0; i < n; i++) {
            uint32_t done = 0;
            if (HostWrite(HostStandardFile(2), text + i, 1, &done) != 0 || done != 1)
                return 1;
        }
        return 0;
    }
    uint64_t offset = 0, value = 0;
    if (args.count == 3 && SameText(args.arg[0], "patch") && ParseNumber(args.arg[1], &offset) &&
        offset <= 0xFFFFFFFF && ParseNumber(args.arg[2], &value) && value <= 0xFF)
        return PatchOwnImage(static_cast<uint32_t>(offset), static_cast<uint8_t>(value));
    PutText("usage: host_probe tail|env|find|patch|wait|hold|bytewise ...\n");
    return 120;
}
