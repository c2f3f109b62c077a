#include "platform/win32/winhost.h"

// A running image cannot be written, nor deleted, but it can be renamed. The
// replacement is written beside it under a hidden name of this kind, and the
// running image moved aside under another; both begin with kBesideMark, so
// that a later run can find what an earlier one left.

namespace {

constexpr wchar_t kBesideMark[] = L".~rotline-";
constexpr uint32_t kBesideMarkLength = sizeof kBesideMark / sizeof kBesideMark[0] - 1;

wchar_t ImageWide[kWideMax];
wchar_t Scratch[kWideMax];

uint16_t LastResult() {
    return DosResultFromWindows(GetLastError());
}

// The final path of an open file: links resolved, without the \\?\ prefix the
// system puts in front (\\?\UNC\server\share becomes \\server\share).
bool FinalPath(HANDLE handle, wchar_t* path) {
    DWORD length = GetFinalPathNameByHandleW(handle, path, kWideMax - 1,
                                             FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
    if (length == 0 || length >= kWideMax - 1)
        return false;
    uint32_t skip = 0;
    if (path[0] == L'\\' && path[1] == L'\\' && path[2] == L'?' && path[3] == L'\\') {
        skip = 4;
        if (path[4] == L'U' && path[5] == L'N' && path[6] == L'C' && path[7] == L'\\') {
            skip = 6;
            path[6] = L'\\';
        }
    }
    for (uint32_t i = 0; i + skip <= length; i++)
        path[i] = path[i + skip];
    return true;
}

HANDLE OpenForInfo(const wchar_t* path) {
    return CreateFileW(path, 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                       OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
}

// The image's directory, a separator, the mark and tail, into name; false
// when it would not fit.
bool BesideName(const wchar_t* image, const wchar_t* tail, wchar_t* name) {
    uint32_t at = DirectoryLength(image);
    uint32_t tailLength = 0;
    while (tail[tailLength] != 0)
        tailLength++;
    if (at + 1 + kBesideMarkLength + tailLength + 1 > kWideMax)
        return false;
    for (uint32_t i = 0; i < at; i++)
        name[i] = image[i];
    name[at++] = L'\\';
    for (uint32_t i = 0; i < kBesideMarkLength; i++)
        name[at++] = kBesideMark[i];
    for (uint32_t i = 0; i <= tailLength; i++)
        name[at++] = tail[i];
    return true;
}

// Eight hexadecimal digits of tag, then the suffix (".tmp" or ".old").
void TaggedTail(uint32_t tag, const wchar_t* suffix, wchar_t* tail) {
    for (int i = 7; i >= 0; i--) {
        tail[i] = L"0123456789abcdef"[tag & 0xF];
        tag >>= 4;
    }
    for (int i = 0; i < 5; i++)
        tail[8 + i] = suffix[i];
}

// Different for every call in every process, as far as a name can tell.
uint32_t NextTag() {
    static uint32_t calls = 0;
    calls++;
    return GetCurrentProcessId() * 2654435761u ^ static_cast<uint32_t>(GetTickCount64()) ^
           calls * 40503u;
}

uint16_t Narrowed(const wchar_t* wide, HostPath* path) {
    uint32_t length = 0;
    if (!NarrowText(wide, -1, path->text, kHostPathMax, &length))
        return kDosPathNotFound;
    path->length = static_cast<uint16_t>(length);
    return 0;
}

// The image moved aside: removed at once where the system lets a running image
// go (POSIX semantics, Windows 10 on NTFS), otherwise left hidden for a later run.
void RemoveMovedAside(const wchar_t* aside) {
    HANDLE handle =
        CreateFileW(aside, DELETE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                    OPEN_EXISTING, 0, nullptr);
    if (handle != INVALID_HANDLE_VALUE) {
        // FILE_DISPOSITION_INFO_EX: delete, with POSIX semantics.
        struct {
            DWORD flags;
        } disposition = {0x1 | 0x2};
        constexpr FILE_INFO_BY_HANDLE_CLASS kDispositionInfoEx =
            static_cast<FILE_INFO_BY_HANDLE_CLASS>(21);
        BOOL gone = SetFileInformationByHandle(handle, kDispositionInfoEx, &disposition,
                                               sizeof disposition);
        CloseHandle(handle);
        if (gone)
            return;
    }
    DeleteFileW(aside);
}

} // namespace

uint16_t HostFindOwnImage(HostPath* path, HostFileId* id) {
    DWORD length = GetModuleFileNameW(nullptr, Scratch, kWideMax);
    if (length == 0 || length >= kWideMax)
        return kDosPathNotFound;
    HANDLE handle = OpenForInfo(Scratch);
    if (handle == INVALID_HANDLE_VALUE)
        return LastResult();
    HostFileInfo info;
    uint16_t result = HostDescribeFile(FileOf(handle), &info);
    if (result == 0 && !FinalPath(handle, ImageWide))
        result = LastResult() != 0 ? LastResult() : kDosPathNotFound;
    CloseHandle(handle);
    if (result == 0)
        result = Narrowed(ImageWide, path);
    if (result == 0)
        *id = info.id;
    return result;
}

bool HostIsAtImagePlace(const HostPath& path, const HostPath& image) {
    static wchar_t wide[kWideMax], imageWide[kWideMax];
    if (!WidenPath(path, wide) || !WidenPath(image, imageWide))
        return false;
    HANDLE handle = OpenForInfo(wide);
    if (handle == INVALID_HANDLE_VALUE)
        return false;
    bool same = FinalPath(handle, Scratch) &&
                CompareStringOrdinal(Scratch, -1, imageWide, -1, TRUE) == CSTR_EQUAL;
    CloseHandle(handle);
    return same;
}

// Whatever still runs or is still being written cannot be deleted, and stays.
void HostTidyBesideImage(const HostPath& image) {
    static wchar_t wide[kWideMax];
    if (!WidenPath(image, wide) || !BesideName(wide, L"*", Scratch))
        return;
    uint32_t nameAt = DirectoryLength(Scratch) + 1;
    WIN32_FIND_DATAW found;
    HANDLE search = FindFirstFileW(Scratch, &found);
    if (search == INVALID_HANDLE_VALUE)
        return;
    do {
        uint32_t i = 0;
        for (; found.cFileName[i] != 0 && nameAt + i + 1 < kWideMax; i++)
            Scratch[nameAt + i] = found.cFileName[i];
        Scratch[nameAt + i] = 0;
        if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0)
            DeleteFileW(Scratch);
    } while (FindNextFileW(search, &found));
    FindClose(search);
}

uint16_t HostCreateBeside(const HostPath& image, HostPath* copy, HostFile* file) {
    static wchar_t wide[kWideMax];
    if (!WidenPath(image, wide))
        return kDosPathNotFound;
    for (int attempt = 0; attempt < 16; attempt++) {
        wchar_t tail[16];
        TaggedTail(NextTag(), L".tmp", tail);
        if (!BesideName(wide, tail, Scratch))
            return kDosPathNotFound;
        // Not shared for deleting: another run tidying up cannot take it away.
        HANDLE handle = CreateFileW(Scratch, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                                    CREATE_NEW, FILE_ATTRIBUTE_HIDDEN, nullptr);
        if (handle == INVALID_HANDLE_VALUE) {
            if (GetLastError() == ERROR_FILE_EXISTS)
                continue;
            return LastResult();
        }
        uint16_t result = Narrowed(Scratch, copy);
        if (result != 0) {
            CloseHandle(handle);
            DeleteFileW(Scratch);
            return result;
        }
        *file = FileOf(handle);
        return 0;
    }
    return kDosAccessDenied;
}

uint16_t HostCopyFileTraits(HostFile image, HostFile copy) {
    BY_HANDLE_FILE_INFORMATION about;
    if (!GetFileInformationByHandle(HandleOf(image), &about))
        return LastResult();
    FILE_BASIC_INFO basic = {};
    // Zero would leave the attributes as they are, hidden.
    basic.FileAttributes =
        about.dwFileAttributes != 0 ? about.dwFileAttributes : FILE_ATTRIBUTE_NORMAL;
    if (!SetFileInformationByHandle(HandleOf(copy), FileBasicInfo, &basic, sizeof basic))
        return LastResult();
    return 0;
}

uint16_t HostInstallCopy(const HostPath& copy, const HostPath& image) {
    static wchar_t copyWide[kWideMax], imageWide[kWideMax], aside[kWideMax];
    wchar_t tail[16];
    TaggedTail(NextTag(), L".old", tail);
    if (!WidenPath(copy, copyWide) || !WidenPath(image, imageWide) ||
        !BesideName(imageWide, tail, aside))
        return kDosPathNotFound;
    if (!MoveFileExW(imageWide, aside, MOVEFILE_WRITE_THROUGH))
        return LastResult();
    if (!MoveFileExW(copyWide, imageWide, MOVEFILE_WRITE_THROUGH)) {
        uint16_t result = LastResult();
        MoveFileExW(aside, imageWide, MOVEFILE_WRITE_THROUGH);
        return result;
    }
    DWORD attributes = GetFileAttributesW(aside);
    if (attributes != INVALID_FILE_ATTRIBUTES)
        SetFileAttributesW(aside, attributes | FILE_ATTRIBUTE_HIDDEN);
    RemoveMovedAside(aside);
    return 0;
}
