// Holds a region lock on a file for as long as its standard input stays open,
// as another Windows program sharing the file would.
//
//   lock_holder <file> shared|exclusive <offset> <length>
//   lock_holder <file> unshared 0 0
//
// Prints "locked" once LockFileEx holds the range; unshared, it holds the file
// open for reading without letting it be moved or deleted, as a viewer or a
// shell's type does, and prints "open". Exit 0 after standard input
// closes, 2 when the lock is refused (with "refused <error>"), 1 on any other failure.
#include "toolkit.h"

// The test that started the holder ends it by closing its standard input.
static void WaitForStandardInputToClose() {
    char buffer[64];
    DWORD got = 0;
    while (ReadFile(GetStdHandle(STD_INPUT_HANDLE), buffer, sizeof buffer, &got, nullptr) &&
           got > 0) {
    }
}

uint32_t ToolMain(const ToolArgs& args) {
    uint64_t offset = 0, length = 0;
    bool shared = args.count == 4 && SameText(args.arg[1], "shared");
    bool unshared = args.count == 4 && SameText(args.arg[1], "unshared");
    if (unshared) {
        HANDLE file = CreateFileW(args.arg[0], GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                  nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file == INVALID_HANDLE_VALUE) {
            PutText("cannot open\n");
            return 1;
        }
        PutText("open\n");
        WaitForStandardInputToClose();
        CloseHandle(file);
        return 0;
    }
    if (args.count != 4 || (!shared && !SameText(args.arg[1], "exclusive")) ||
        !ParseNumber(args.arg[2], &offset) || !ParseNumber(args.arg[3], &length)) {
        PutText("usage: lock_holder <file> shared|exclusive <offset> <length>\n");
        return 1;
    }
    HANDLE file = CreateFileW(args.arg[0], GENERIC_READ | GENERIC_WRITE,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        PutText("cannot open ");
        PutHex(GetLastError());
        PutText("\n");
        return 1;
    }
    OVERLAPPED at = {};
    at.Offset = static_cast<DWORD>(offset);
    at.OffsetHigh = static_cast<DWORD>(offset >> 32);
    DWORD low = static_cast<DWORD>(length), high = static_cast<DWORD>(length >> 32);
    DWORD flags = LOCKFILE_FAIL_IMMEDIATELY | (shared ? 0 : LOCKFILE_EXCLUSIVE_LOCK);
    if (!LockFileEx(file, flags, 0, low, high, &at)) {
        PutText("refused ");
        PutHex(GetLastError());
        PutText("\n");
        CloseHandle(file);
        return 2;
    }
    PutText("locked\n");
    WaitForStandardInputToClose();
    UnlockFileEx(file, 0, low, high, &at);
    CloseHandle(file);
    return 0;
}
