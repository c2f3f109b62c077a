// A small Windows program that shows what the Wine harness gives a program:
//
//   probe exit <n>                     ends with exit code n
//   probe env <name>                   prints the variable's value; exit 1 when unset
//   probe cwd                          prints the working directory
//   probe write <file> <text>          creates file holding text (UTF-8); exit 0 or the error
//   probe lock <file> <offset> <len>   exit 0 when LockFileEx gets the range at once,
//                                      otherwise the error (33: another holds it)
//   probe rva                          prints the addresses of the marked constants
//                                      relative to the loaded image
//   probe attributes <file>            prints the file's attributes in hexadecimal
//   probe security <file>              prints the file's owner and ACL, as Windows
//                                      programs see them, in SDDL
//
// The marked constants also let the tests find initialised data in a real PE file.
#include "toolkit.h"

#include <sddl.h>

extern "C" {
// Initialised, writable data, as a value the program carries from run to run.
volatile uint8_t MarkedData[16] = {0x52, 0x4C, 0x2D, 0x44, 0x41, 0x54, 0x41, 0x2D,
                                   0x9E, 0x37, 0x79, 0xB9, 0x7F, 0x4A, 0x7C, 0x15};
// Initialised, read-only data.
extern const uint8_t MarkedReadOnly[16] = {0x52, 0x4C, 0x2D, 0x52, 0x4F, 0x4E, 0x4C, 0x59,
                                           0x85, 0xEB, 0xCA, 0x6B, 0xC2, 0xB2, 0xAE, 0x35};
}

namespace {

uint32_t Fail() {
    return GetLastError();
}

uint32_t PrintVariable(const wchar_t* name) {
    static wchar_t value[32768];
    DWORD length = GetEnvironmentVariableW(name, value, sizeof value / sizeof value[0]);
    if (length == 0 && GetLastError() == ERROR_ENVVAR_NOT_FOUND)
        return 1;
    PutWide(value);
    PutText("\n");
    return 0;
}

uint32_t PrintDirectory() {
    static wchar_t path[32768];
    if (GetCurrentDirectoryW(sizeof path / sizeof path[0], path) == 0)
        return Fail();
    PutWide(path);
    PutText("\n");
    return 0;
}

uint32_t WriteNewFile(const wchar_t* name, const wchar_t* text) {
    static char bytes[4 * 32768];
    int count = WideCharToMultiByte(CP_UTF8, 0, text, -1, bytes, sizeof bytes, nullptr, nullptr);
    HANDLE file =
        CreateFileW(name, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return Fail();
    DWORD done = 0;
    BOOL written = WriteFile(file, bytes, static_cast<DWORD>(count - 1), &done, nullptr);
    uint32_t result = written ? 0 : Fail();
    CloseHandle(file);
    return result;
}

uint32_t TryLock(const wchar_t* name, uint64_t offset, uint64_t length) {
    HANDLE file = CreateFileW(name, GENERIC_READ | GENERIC_WRITE,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return Fail();
    OVERLAPPED at = {};
    at.Offset = static_cast<DWORD>(offset);
    at.OffsetHigh = static_cast<DWORD>(offset >> 32);
    DWORD low = static_cast<DWORD>(length), high = static_cast<DWORD>(length >> 32);
    uint32_t result = 0;
    if (LockFileEx(file, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, low, high, &at))
        UnlockFileEx(file, 0, low, high, &at);
    else
        result = Fail();
    CloseHandle(file);
    return result;
}

uint32_t PrintPlaces() {
    uintptr_t base = reinterpret_cast<uintptr_t>(GetModuleHandleW(nullptr));
    PutText("data ");
    PutHex(reinterpret_cast<uintptr_t>(MarkedData) - base);
    PutText("\nreadonly ");
    PutHex(reinterpret_cast<uintptr_t>(MarkedReadOnly) - base);
    PutText("\n");
    return 0;
}

} // namespace

uint32_t PrintSecurity(const wchar_t* path) {
    HANDLE file =
        CreateFileW(path, READ_CONTROL, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                    nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return Fail();
    static uint8_t security[65536];
    DWORD needed = 0;
    constexpr SECURITY_INFORMATION kWanted =
        OWNER_SECURITY_INFORMATION | GROUP_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION;
    BOOL got = GetKernelObjectSecurity(file, kWanted, security, sizeof security, &needed);
    CloseHandle(file);
    wchar_t* text = nullptr;
    if (!got || !ConvertSecurityDescriptorToStringSecurityDescriptorW(security, SDDL_REVISION_1,
                                                                      kWanted, &text, nullptr))
        return Fail();
    PutWide(text);
    PutText("\n");
    LocalFree(text);
    return 0;
}

uint32_t ToolMain(const ToolArgs& args) {
    uint64_t a = 0, b = 0;
    if (args.count == 2 && SameText(args.arg[0], "exit") && ParseNumber(args.arg[1], &a))
        return static_cast<uint32_t>(a);
    if (args.count == 2 && SameText(args.arg[0], "env"))
        return PrintVariable(args.arg[1]);
    if (args.count == 1 && SameText(args.arg[0], "cwd"))
        return PrintDirectory();
    if (args.count == 3 && SameText(args.arg[0], "write"))
        return WriteNewFile(args.arg[1], args.arg[2]);
    if (args.count == 4 && SameText(args.arg[0], "lock") && ParseNumber(args.arg[2], &a) &&
        ParseNumber(args.arg[3], &b))
        return TryLock(args.arg[1], a, b);
    if (args.count == 1 && SameText(args.arg[0], "rva"))
        return PrintPlaces();
    if (args.count == 2 && SameText(args.arg[0], "attributes")) {
        DWORD attributes = GetFileAttributesW(args.arg[1]);
        if (attributes == INVALID_FILE_ATTRIBUTES)
            return Fail();
        PutHex(attributes);
        PutText("\n");
        return 0;
    }
    if (args.count == 2 && SameText(args.arg[0], "security"))
        return PrintSecurity(args.arg[1]);
    PutText("usage: probe exit|env|cwd|write|lock|rva|attributes|security ...\n");
    return 120;
}
