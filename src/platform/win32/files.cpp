#include "platform/win32/syscalls.h"
#include "platform/win32/winhost.h"

namespace {

constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

uint16_t LastResult() {
    return DosResultFromWindows(GetLastError());
}

OVERLAPPED At(uint64_t offset) {
    OVERLAPPED at = {};
    at.Offset = static_cast<DWORD>(offset);
    at.OffsetHigh = static_cast<DWORD>(offset >> 32);
    return at;
}

// Every one of the units into the console, as many calls as it takes.
uint16_t WriteConsoleUnits(HANDLE console, const wchar_t* wide, int units) {
    for (int at = 0; at < units;) {
        DWORD written = 0;
        if (!WriteConsoleW(console, wide + at, static_cast<DWORD>(units - at), &written, nullptr) ||
            written == 0)
            return LastResult();
        at += static_cast<int>(written);
    }
    return 0;
}

// How many of the count bytes end on a whole UTF-8 character: an unfinished
// one at the end waits for the bytes that finish it.
uint32_t WholeCharacters(const uint8_t* bytes, uint32_t count) {
    for (uint32_t back = 1; back <= 3 && back <= count; back++) {
        uint8_t c = bytes[count - back];
        if ((c & 0xC0) == 0x80)
            continue;
        uint32_t needed = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
        return needed > back ? count - back : count;
    }
    return count;
}

// The text for standard output and error is UTF-8 (paths as the system names
// them, the screen's characters as Unicode); a console would take it for bytes
// of its own code page, so it goes in as the characters it is. A character cut
// between two writes is kept for the next.
uint16_t WriteConsoleText(HANDLE console, const uint8_t* bytes, uint32_t count, uint32_t* done) {
    static HANDLE pendingFor = nullptr;
    static uint8_t text[2048 + 4];
    static uint32_t pending = 0;
    static wchar_t wide[sizeof text];
    if (pendingFor != console)
        pending = 0;
    pendingFor = console;
    *done = 0;
    while (*done < count) {
        uint32_t take = count - *done;
        if (take > sizeof text - 4 - pending)
            take = static_cast<uint32_t>(sizeof text - 4 - pending);
        for (uint32_t i = 0; i < take; i++)
            text[pending + i] = bytes[*done + i];
        uint32_t length = pending + take;
        uint32_t whole = WholeCharacters(text, length);
        int units = whole == 0
                        ? 0
                        : MultiByteToWideChar(CP_UTF8, 0, reinterpret_cast<char*>(text),
                                              static_cast<int>(whole), wide,
                                              static_cast<int>(sizeof wide / sizeof wide[0]));
        uint16_t result = WriteConsoleUnits(console, wide, units);
        if (result != 0)
            return result;
        pending = length - whole;
        for (uint32_t i = 0; i < pending; i++)
            text[i] = text[whole + i];
        *done += take;
    }
    return 0;
}

} // namespace

bool IsConsole(HANDLE handle) {
    DWORD mode = 0;
    return GetFileType(handle) == FILE_TYPE_CHAR && GetConsoleMode(handle, &mode) != 0;
}

// A stream the process was started without is no handle at all on Windows:
// writing to it fails on its own.
bool HostStandardFileClosed(uint8_t) {
    return false;
}

HANDLE OpenForInfo(const wchar_t* path) {
    return WinCreateFile(path, 0, kShareAll, nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS,
                         nullptr);
}

HostFile HostStandardFile(uint8_t which) {
    static const DWORD kStandard[] = {STD_INPUT_HANDLE, STD_OUTPUT_HANDLE, STD_ERROR_HANDLE};
    return FileOf(GetStdHandle(kStandard[which > 2 ? 2 : which]));
}

// Windows file systems already find a name without regard to case, and take
// both separators: the DOS path is the Windows path. Only the namespaces behind
// \\.\, \\?\ and \??\ (devices, pipes, raw volumes, the system's own names)
// are nothing a DOS path names.
static uint16_t FindWindowsPath(const char* dosPath, HostPath* path) {
    auto separator = [](char c) { return c == '\\' || c == '/'; };
    if (separator(dosPath[0]) &&
        ((separator(dosPath[1]) && (dosPath[2] == '.' || dosPath[2] == '?')) ||
         (dosPath[1] == '?' && dosPath[2] == '?')) &&
        separator(dosPath[3]))
        return kDosFileNotFound;
    uint32_t length = 0;
    while (dosPath[length] != 0) {
        if (length + 1 >= kHostPathMax)
            return kDosPathNotFound;
        length++;
    }
    if (length == 0)
        return kDosPathNotFound;
    for (uint32_t i = 0; i <= length; i++)
        path->text[i] = dosPath[i];
    path->length = static_cast<uint16_t>(length);
    return 0;
}

uint16_t HostDescribeFile(HostFile file, HostFileInfo* info) {
    *info = HostFileInfo{};
    DWORD type = GetFileType(HandleOf(file));
    if (type == FILE_TYPE_UNKNOWN && GetLastError() != NO_ERROR)
        return LastResult();
    if (type != FILE_TYPE_DISK) {
        info->kind = HostKind::kDevice;
        return 0;
    }
    BY_HANDLE_FILE_INFORMATION about;
    if (!WinGetFileInformationByHandle(HandleOf(file), &about))
        return LastResult();
    info->kind = (about.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0 ? HostKind::kDirectory
                                                                          : HostKind::kRegular;
    info->readOnly = (about.dwFileAttributes & FILE_ATTRIBUTE_READONLY) != 0;
    info->size = static_cast<uint64_t>(about.nFileSizeHigh) << 32 | about.nFileSizeLow;
    info->id.volume = about.dwVolumeSerialNumber;
    info->id.fileLow = static_cast<uint64_t>(about.nFileIndexHigh) << 32 | about.nFileIndexLow;
    return 0;
}

// What an existing path names, links followed.
static uint16_t DescribePath(const HostPath& path, HostFileInfo* info) {
    static wchar_t wide[kWideMax];
    if (!WidenPath(path, wide))
        return kDosPathNotFound;
    HANDLE handle = OpenForInfo(wide);
    if (handle == INVALID_HANDLE_VALUE)
        return LastResult();
    uint16_t result = HostDescribeFile(FileOf(handle), info);
    CloseHandle(handle);
    return result;
}

uint16_t HostFindPath(const char* dosPath, HostPath* path, HostFileInfo* info) {
    uint16_t result = FindWindowsPath(dosPath, path);
    if (result == 0)
        result = DescribePath(*path, info);
    // Nothing found: the path holds no other names that were.
    if (result != 0) {
        path->length = 0;
        path->text[0] = 0;
    }
    return result;
}

uint16_t HostOpen(const HostPath& path, HostAccess access, HostFile* file) {
    static wchar_t wide[kWideMax];
    if (!WidenPath(path, wide))
        return kDosPathNotFound;
    static const DWORD kAccess[] = {GENERIC_READ, GENERIC_WRITE, GENERIC_READ | GENERIC_WRITE};
    // Not inherited (no security attributes), and a directory is refused (no backup semantics).
    HANDLE handle = WinCreateFile(wide, kAccess[static_cast<uint8_t>(access)], kShareAll, nullptr,
                                  OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        return LastResult();
    *file = FileOf(handle);
    return 0;
}

uint16_t HostClose(HostFile file) {
    return CloseHandle(HandleOf(file)) ? 0 : LastResult();
}

uint16_t HostRead(HostFile file, void* buffer, uint32_t count, uint32_t* done) {
    DWORD got = 0;
    *done = 0;
    if (!WinReadFile(HandleOf(file), buffer, count, &got, nullptr)) {
        DWORD error = GetLastError();
        // The writer of a pipe has gone: its end, as on a file.
        if (error == ERROR_BROKEN_PIPE || error == ERROR_HANDLE_EOF)
            return 0;
        return error == ERROR_NO_DATA ? kDosReadFault : DosResultFromWindows(error);
    }
    *done = got;
    return 0;
}

uint16_t HostWrite(HostFile file, const void* buffer, uint32_t count, uint32_t* done) {
    const uint8_t* bytes = static_cast<const uint8_t*>(buffer);
    if (IsConsole(HandleOf(file)))
        return WriteConsoleText(HandleOf(file), bytes, count, done);
    uint32_t total = 0;
    while (total < count) {
        DWORD put = 0;
        if (!WinWriteFile(HandleOf(file), bytes + total, count - total, &put, nullptr)) {
            DWORD error = GetLastError();
            *done = total;
            // A full disk is a short write to DOS, not an error; its reason is
            // kept all the same.
            uint16_t result = DosResultFromWindows(error);
            if (error == ERROR_DISK_FULL || error == ERROR_HANDLE_DISK_FULL)
                return 0;
            return result;
        }
        if (put == 0)
            break;
        total += put;
    }
    *done = total;
    return 0;
}

// The program's bytes are characters of the OEM code page; a console takes
// them as those characters. Elsewhere they go out as they are.
uint16_t HostWriteDosText(HostFile file, const void* buffer, uint32_t count, uint32_t* done) {
    HANDLE console = HandleOf(file);
    if (!IsConsole(console))
        return HostWrite(file, buffer, count, done);
    static wchar_t wide[1024];
    const char* bytes = static_cast<const char*>(buffer);
    *done = 0;
    while (*done < count) {
        uint32_t take = count - *done < 1024 ? count - *done : 1024;
        int units =
            MultiByteToWideChar(CP_OEMCP, 0, bytes + *done, static_cast<int>(take), wide, 1024);
        uint16_t result = WriteConsoleUnits(console, wide, units);
        if (result != 0)
            return result;
        *done += take;
    }
    return 0;
}

uint16_t HostSeek(HostFile file, int64_t offset, bool fromCurrent, uint64_t* position) {
    LARGE_INTEGER distance, now;
    distance.QuadPart = offset;
    if (!SetFilePointerEx(HandleOf(file), distance, &now, fromCurrent ? FILE_CURRENT : FILE_BEGIN))
        return LastResult();
    *position = static_cast<uint64_t>(now.QuadPart);
    return 0;
}

uint16_t HostSync(HostFile file) {
    return WinFlushFileBuffers(HandleOf(file)) ? 0 : LastResult();
}

uint16_t HostLockRange(HostFile file, uint64_t offset, uint64_t length, bool shared) {
    OVERLAPPED at = At(offset);
    DWORD flags = LOCKFILE_FAIL_IMMEDIATELY | (shared ? 0 : LOCKFILE_EXCLUSIVE_LOCK);
    if (WinLockFileEx(HandleOf(file), flags, 0, static_cast<DWORD>(length),
                      static_cast<DWORD>(length >> 32), &at))
        return 0;
    return LastResult();
}

uint16_t HostUnlockRange(HostFile file, uint64_t offset, uint64_t length) {
    OVERLAPPED at = At(offset);
    if (WinUnlockFileEx(HandleOf(file), 0, static_cast<DWORD>(length),
                        static_cast<DWORD>(length >> 32), &at))
        return 0;
    return LastResult();
}

// Windows refuses a transfer over bytes another handle has locked by itself.
bool HostFindLockByOther(HostFile, uint64_t, uint64_t, uint64_t*) {
    return false;
}
