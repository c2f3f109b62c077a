#include "platform/hosted/imagefailure.h"
#include "platform/hosted/imagereplacement.h"
#include "platform/hosted/imagesteps.h"
#include "platform/hosted/leftovernames.h"
#include "platform/testing/hooks.h"
#include "platform/win32/syscalls.h"
#include "platform/win32/winhost.h"

// ntdll's, on every Windows since NT: 0 (STATUS_SUCCESS) where both views map one file.
extern "C" LONG NTAPI NtAreMappedFilesTheSame(PVOID mappedAsImage, PVOID mappedAsFile);

// A running image cannot be written, nor deleted, nor replaced, but it can be
// renamed. The replacement is written beside it under the copy's name
// (hosted/leftovernames.h) and swapped in by the system in one call
// (ReplaceFileW), which moves the running image to an aside name of its own
// and keeps its ACL and alternate streams on the copy. Every live run holds a
// shared lock on a byte far beyond any data of its image and of its copy: a
// file of those names that no one holds so is a leftover of a run that is
// gone, where the plan finds it one.

namespace {

// A live run holds this byte of its image and its copy locked, far beyond any byte of data.
constexpr uint64_t kAliveByte = 1ull << 62;
// A run holds this byte of the image locked while it holds the image's place.
constexpr uint64_t kPlaceByte = kAliveByte + 1;
// How long a run waits for another that holds the image's place while it
// checks and moves: a few renames.
constexpr int kPlaceAttempts = 100;
constexpr DWORD kPlaceWaitMilliseconds = 20;
// How long a swap waits for another run's tidying to let go of its copy, a
// millisecond at a time: a run holds a leftover for a few system calls.
constexpr int kSwapAttempts = 1000;
constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
// Any path in UTF-8: at most three bytes for each UTF-16 unit.
constexpr uint32_t kReportPathMax = 3 * kWideMax;

struct OwnImage {
    bool known;
    HANDLE file; // read through, its alive byte held; the copy's after a replacement
    HostFileId id;
    wchar_t path[kWideMax]; // its final path, as the system names it
    HostPath narrowPath;    // the same for the test build's fault trace; empty where it has
                            // no narrow form
    char reportPath[kReportPathMax]; // the same in UTF-8, for the line on standard error
};

OwnImage Image;
wchar_t Scratch[kWideMax];
wchar_t Aside[kWideMax];
wchar_t CopyPath[kWideMax];
wchar_t Opened[kWideMax];
// The loaded headers are compared with the file's through this block.
uint8_t Block[65536];
// The image's owner and group on their way to the copy: no descriptor is larger.
uint8_t Security[65536];

uint16_t Fail(ImageFailure reason, uint16_t result) {
    // In UTF-8, whatever the console's code page: the line goes to a log or a
    // pipe as often as to a console, and the path needs no form in the OEM one.
    SetImageFailure(reason, Image.reportPath);
    return result;
}

uint16_t FailOnError(DWORD error) {
    uint16_t result = DosResultFromWindows(error);
    return Fail(result == kDosAccessDenied ? ImageFailure::kFolderReadOnly : ImageFailure::kRefused,
                result);
}

// The final path of an open file: links resolved, without the \\?\ prefix the
// system puts in front (\\?\UNC\server\share becomes \\server\share).
bool FinalPath(HANDLE handle, wchar_t* path) {
    DWORD length = WinGetFinalPathNameByHandle(handle, path, kWideMax - 1,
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

// The image's directory, a separator and name (zero-terminated) into path;
// false when it would not fit.
bool PathBeside(const wchar_t* name, wchar_t* path) {
    uint32_t at = DirectoryLength(Image.path);
    uint32_t length = 0;
    while (name[length] != 0)
        length++;
    if (at + 1 + length + 1 > kWideMax)
        return false;
    for (uint32_t i = 0; i < at; i++)
        path[i] = Image.path[i];
    path[at++] = L'\\';
    for (uint32_t i = 0; i <= length; i++)
        path[at++] = name[i];
    return true;
}

// The image's own name, and its length.
const wchar_t* ImageName(size_t* length) {
    const wchar_t* name = Image.path + DirectoryLength(Image.path) + 1;
    *length = 0;
    while (name[*length] != 0)
        (*length)++;
    return name;
}

// An aside name of its own for every call in every process, as far as names tell.
bool MakeAsidePath(wchar_t* path) {
    static uint32_t calls = 0;
    calls++;
    uint32_t tag = GetCurrentProcessId() * 2654435761u ^ static_cast<uint32_t>(GetTickCount64()) ^
                   calls * 40503u;
    size_t length = 0;
    const wchar_t* image = ImageName(&length);
    wchar_t name[kLeftoverNameMax + 1];
    MakeAsideName(image, length, tag, name);
    return PathBeside(name, path);
}

uint16_t ReadAt(HANDLE file, uint64_t position, void* buffer, uint32_t count, uint32_t* done) {
    OVERLAPPED at = {};
    at.Offset = static_cast<DWORD>(position);
    at.OffsetHigh = static_cast<DWORD>(position >> 32);
    DWORD got = 0;
    *done = 0;
    if (!WinReadFile(file, buffer, count, &got, &at) && GetLastError() != ERROR_HANDLE_EOF)
        return DosResultFromWindows(GetLastError());
    *done = got;
    return 0;
}

// What the loader mapped of the file header and the section table is what the
// file holds there: the file is this program's. (The loader may change the
// optional header's image base in memory, never these.)
bool FileHoldsLoadedHeaders(HANDLE file) {
    const uint8_t* loaded = reinterpret_cast<const uint8_t*>(GetModuleHandleW(nullptr));
    uint32_t peAt = *reinterpret_cast<const uint32_t*>(loaded + 0x3C);
    uint16_t sections = *reinterpret_cast<const uint16_t*>(loaded + peAt + 6);
    uint16_t optionalSize = *reinterpret_cast<const uint16_t*>(loaded + peAt + 20);
    uint32_t tableEnd = peAt + 24 + optionalSize + sections * 40u;
    if (tableEnd > sizeof Block)
        return false;
    uint32_t got = 0;
    if (ReadAt(file, 0, Block, tableEnd, &got) != 0 || got != tableEnd)
        return false;
    for (uint32_t i = peAt; i < peAt + 24; i++)
        if (Block[i] != loaded[i])
            return false;
    for (uint32_t i = peAt + 24 + optionalSize; i < tableEnd; i++)
        if (Block[i] != loaded[i])
            return false;
    return true;
}

// Whether file is the very file the loader mapped this process's image from:
// the system compares the files behind two mapped views, by identity, however
// they were reached and wherever they have been moved since.
bool LoadedFrom(HANDLE file) {
    HANDLE mapping = CreateFileMappingW(file, nullptr, PAGE_READONLY, 0, 0, nullptr);
    if (mapping == nullptr)
        return false;
    void* view = MapViewOfFile(mapping, FILE_MAP_READ, 0, 0, 1);
    bool same = view != nullptr && NtAreMappedFilesTheSame(GetModuleHandleW(nullptr), view) == 0;
    if (view != nullptr)
        UnmapViewOfFile(view);
    CloseHandle(mapping);
    return same;
}

// A final path (shorter than kWideMax) in UTF-8 into report.
void ReportPath(const wchar_t* path, char* report) {
    int n = WideCharToMultiByte(CP_UTF8, 0, path, -1, report, static_cast<int>(kReportPathMax),
                                nullptr, nullptr);
    if (n <= 0)
        report[0] = 0;
}

// Removed where the system lets the file go: at once with POSIX semantics
// (Windows 10 on NTFS, also for a running image), else when the last handle
// closes; refused for an image that still runs on older systems and Wine.
bool MarkForDeletion(HANDLE file) {
    struct {
        DWORD flags;
    } posix = {0x1 | 0x2}; // FILE_DISPOSITION_INFO_EX: delete, POSIX semantics
    constexpr FILE_INFO_BY_HANDLE_CLASS kDispositionInfoEx =
        static_cast<FILE_INFO_BY_HANDLE_CLASS>(21);
    if (WinSetFileInformationByHandle(file, kDispositionInfoEx, &posix, sizeof posix))
        return true;
    FILE_DISPOSITION_INFO classic = {TRUE};
    return WinSetFileInformationByHandle(file, FileDispositionInfo, &classic, sizeof classic) != 0;
}

OVERLAPPED AliveByte() {
    OVERLAPPED alive = {};
    alive.OffsetHigh = static_cast<DWORD>(kAliveByte >> 32);
    return alive;
}

bool HoldAlive(HANDLE file) {
    OVERLAPPED alive = AliveByte();
    return WinLockFileEx(file, LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &alive);
}

// Whether the open file is the directory entry at path itself, not a file a
// link there leads to: Wine follows a POSIX symbolic link as if it were the
// file, and reports no reparse point for it.
bool OpenedAt(HANDLE file, const wchar_t* path) {
    return FinalPath(file, Opened) &&
           CompareStringOrdinal(Opened, -1, path, -1, TRUE) == CSTR_EQUAL;
}

// A read-only file cannot be marked for deletion: the attribute goes first.
void MarkLeftoverForDeletion(HANDLE file) {
    FILE_BASIC_INFO basic;
    if (WinGetFileInformationByHandleEx(file, FileBasicInfo, &basic, sizeof basic) &&
        (basic.FileAttributes & FILE_ATTRIBUTE_READONLY) != 0) {
        basic.FileAttributes &= ~static_cast<DWORD>(FILE_ATTRIBUTE_READONLY);
        if (basic.FileAttributes == 0)
            basic.FileAttributes = FILE_ATTRIBUTE_NORMAL;
        WinSetFileInformationByHandle(file, FileBasicInfo, &basic, sizeof basic);
    }
    MarkForDeletion(file);
}

uint16_t GiveTraits(HANDLE copy) {
    BY_HANDLE_FILE_INFORMATION about;
    if (!WinGetFileInformationByHandle(Image.file, &about))
        return Fail(ImageFailure::kRefused, DosResultFromWindows(GetLastError()));
    FILE_BASIC_INFO basic = {};
    // Those a program's file can be given (a read-only image is never
    // replaced); zero would leave the copy's as they are: hidden.
    constexpr DWORD kGiven = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM |
                             FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;
    DWORD given = about.dwFileAttributes & kGiven;
    basic.FileAttributes = given != 0 ? given : FILE_ATTRIBUTE_NORMAL;
    if (!WinSetFileInformationByHandle(copy, FileBasicInfo, &basic, sizeof basic))
        return Fail(ImageFailure::kRefused, DosResultFromWindows(GetLastError()));
    // The swap keeps the image's ACL on the copy (or fails), but not its owner
    // and group: those are given here, as the image has them, or the copy is
    // not made. (Setting another owner than oneself takes a privilege; where
    // the run lacks it, it says so and the image stays.) The ACL is left to the
    // swap: Wine, which keeps none, makes a file's ACL from its mode bits and
    // would make group bits of the system's entry in one it is given, opening
    // the program to its group for writing.
    DWORD needed = 0;
    constexpr SECURITY_INFORMATION kOwnerAndGroup =
        OWNER_SECURITY_INFORMATION | GROUP_SECURITY_INFORMATION;
    if (!WinGetKernelObjectSecurity(Image.file, kOwnerAndGroup, Security, sizeof Security, &needed))
        return Fail(ImageFailure::kRefused, DosResultFromWindows(GetLastError()));
    if (!WinSetKernelObjectSecurity(copy, kOwnerAndGroup, Security))
        return Fail(ImageFailure::kOwnerLost, DosResultFromWindows(GetLastError()));
    return 0;
}

// A step of the replacement that the test build may make fail, counted among
// the run's file operations.
bool Refused(const char* step, uint16_t* result) {
    if (!CountFileOperation(step, Image.narrowPath.text, result))
        return false;
    Fail(ImageFailure::kRefused, *result);
    return true;
}

// Whether the image's path still names this run's image.
bool PlaceHoldsImage() {
    HANDLE there = OpenForInfo(Image.path);
    HostFileInfo placed;
    bool holds = there != INVALID_HANDLE_VALUE && HostDescribeFile(FileOf(there), &placed) == 0 &&
                 HostIsOwnImage(placed.id);
    if (there != INVALID_HANDLE_VALUE)
        CloseHandle(there);
    return holds;
}

OVERLAPPED PlaceByte() {
    OVERLAPPED place = {};
    place.Offset = static_cast<DWORD>(kPlaceByte);
    place.OffsetHigh = static_cast<DWORD>(kPlaceByte >> 32);
    return place;
}

void ReleasePlace() {
    OVERLAPPED place = PlaceByte();
    WinUnlockFileEx(Image.file, 0, 1, 0, &place);
}

// The image's place, held by its place byte: from the check that the path
// still names this run's image until the copy is in, no other run of it can
// check and swap, so that of the runs of one image exactly one replaces it and
// each other one finds it replaced. The lock stands in no one's way of opening,
// moving or starting the file. The image must also be free of programs that
// opened it without letting it be moved (a viewer, a backup agent, a shell's
// type): each is waited for briefly, then told as such.
uint16_t HoldPlace() {
    OVERLAPPED place = PlaceByte();
    for (int attempt = 0;; attempt++) {
        if (WinLockFileEx(Image.file, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0,
                          &place))
            break;
        DWORD error = GetLastError();
        if (error != ERROR_LOCK_VIOLATION)
            return FailOnError(error);
        if (attempt + 1 == kPlaceAttempts)
            return Fail(ImageFailure::kBusy, kDosAccessDenied);
        Sleep(kPlaceWaitMilliseconds);
    }
    for (int attempt = 0;; attempt++) {
        HANDLE there = WinCreateFile(Image.path, GENERIC_READ | DELETE, kShareAll, nullptr,
                                     OPEN_EXISTING, 0, nullptr);
        DWORD error = there == INVALID_HANDLE_VALUE ? GetLastError() : ERROR_SUCCESS;
        uint16_t result = 0;
        if (there != INVALID_HANDLE_VALUE) {
            HostFileInfo placed;
            result = HostDescribeFile(FileOf(there), &placed);
            CloseHandle(there);
            if (result == 0 && HostIsOwnImage(placed.id))
                return 0;
            result = result != 0 ? Fail(ImageFailure::kRefused, result)
                                 : Fail(ImageFailure::kReplaced, kDosAccessDenied);
        } else if (error == ERROR_FILE_NOT_FOUND) {
            result = Fail(ImageFailure::kReplaced, kDosAccessDenied);
        } else if (error != ERROR_SHARING_VIOLATION) {
            result = FailOnError(error);
        } else if (attempt + 1 == kPlaceAttempts) {
            result = Fail(ImageFailure::kHeldByOtherProgram, kDosSharingViolation);
        } else {
            Sleep(kPlaceWaitMilliseconds);
            continue;
        }
        ReleasePlace();
        return result;
    }
}

// Whether a run is swapping its copy in at the image's path now: it holds the
// place byte of the file there, and no handle of its own on the copy, which
// the swap opens shared with no one. A path that cannot be opened cannot tell,
// and so counts as a swap under way.
bool SwapUnderWay() {
    HANDLE there =
        WinCreateFile(Image.path, GENERIC_READ, kShareAll, nullptr, OPEN_EXISTING, 0, nullptr);
    if (there == INVALID_HANDLE_VALUE)
        return true;
    OVERLAPPED place = PlaceByte();
    bool free = WinLockFileEx(there, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0,
                              &place) != 0;
    if (free)
        WinUnlockFileEx(there, 0, 1, 0, &place);
    CloseHandle(there);
    return !free;
}

// The file at path where it is the one of identity id, opened with access;
// else none.
HANDLE OpenKnown(const wchar_t* path, const HostFileId& id, DWORD access) {
    HANDLE file = WinCreateFile(path, access, kShareAll, nullptr, OPEN_EXISTING, 0, nullptr);
    HostFileInfo info;
    if (file != INVALID_HANDLE_VALUE &&
        (HostDescribeFile(FileOf(file), &info) != 0 || info.id.volume != id.volume ||
         info.id.fileHigh != id.fileHigh || info.id.fileLow != id.fileLow)) {
        CloseHandle(file);
        file = INVALID_HANDLE_VALUE;
    }
    return file;
}

// One replacement at a time: its copy, open for writing until it is on the
// disk, then for reading only; and the leftover the tidying looks at.
HANDLE Writing = INVALID_HANDLE_VALUE;
HANDLE Reading = INVALID_HANDLE_VALUE;
HANDLE Leftover = INVALID_HANDLE_VALUE;
bool LeftoverLocked = false;
HANDLE Search = INVALID_HANDLE_VALUE;
uint32_t SearchNameAt = 0;
// Where the tidying is: at the copy's name, then at the images moved aside.
bool AtCopysName = false;

HANDLE OpenLeftover(const wchar_t* path) {
    return WinCreateFile(path, GENERIC_READ | DELETE | FILE_WRITE_ATTRIBUTES,
                         FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                         OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
}

bool ReadExactly(HANDLE file, uint64_t offset, void* buffer, uint32_t size) {
    uint32_t got = 0;
    return ReadAt(file, offset, buffer, size, &got) == 0 && got == size;
}

// The next image moved aside, as the folder's own entry.
bool OpenNextAside(bool first) {
    WIN32_FIND_DATAW found;
    size_t length = 0;
    const wchar_t* image = ImageName(&length);
    if (first) {
        // ".~NAME.*.old": the aside names with any tag.
        wchar_t pattern[kLeftoverNameMax + 1];
        size_t total = MakeAsideName(image, length, 0, pattern);
        size_t tagAt = total - 4 - kLeftoverTagLength;
        pattern[tagAt] = L'*';
        for (size_t i = tagAt + kLeftoverTagLength; i <= total; i++)
            pattern[i - kLeftoverTagLength + 1] = pattern[i];
        if (!PathBeside(pattern, Scratch))
            return false;
        SearchNameAt = DirectoryLength(Scratch) + 1;
        Search = WinFindFirstFile(Scratch, &found);
        if (Search == INVALID_HANDLE_VALUE)
            return false;
    } else if (!WinFindNextFile(Search, &found)) {
        FindClose(Search);
        Search = INVALID_HANDLE_VALUE;
        return false;
    }
    for (;;) {
        if ((found.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) ==
                0 &&
            IsAsideName(image, length, found.cFileName)) {
            uint32_t i = 0;
            for (; found.cFileName[i] != 0 && SearchNameAt + i + 1 < kWideMax; i++)
                Scratch[SearchNameAt + i] = found.cFileName[i];
            Scratch[SearchNameAt + i] = 0;
            Leftover = OpenLeftover(Scratch);
            if (Leftover != INVALID_HANDLE_VALUE && OpenedAt(Leftover, Scratch))
                return true;
            if (Leftover != INVALID_HANDLE_VALUE)
                CloseHandle(Leftover);
            Leftover = INVALID_HANDLE_VALUE;
        }
        if (!WinFindNextFile(Search, &found)) {
            FindClose(Search);
            Search = INVALID_HANDLE_VALUE;
            return false;
        }
    }
}

// Where a swap did not happen: the image is back at its name where the system
// left it aside, and the copy, known by its identity, is held again so that it
// is removed as any copy that did not take the place.
void UndoSwap(DWORD error, const HostFileId& copy) {
    if (error == ERROR_UNABLE_TO_MOVE_REPLACEMENT_2)
        WinMoveFileEx(Aside, Image.path, MOVEFILE_WRITE_THROUGH);
    Reading = OpenKnown(CopyPath, copy, GENERIC_READ);
    if (Reading != INVALID_HANDLE_VALUE)
        HoldAlive(Reading);
}

// The image left under its aside name goes where the system lets it go at
// once; else it stays, hidden, for a later run to remove.
void DropAside() {
    DWORD attributes = WinGetFileAttributes(Aside);
    if (attributes != INVALID_FILE_ATTRIBUTES)
        WinSetFileAttributes(Aside, attributes | FILE_ATTRIBUTE_HIDDEN);
    HANDLE aside = WinCreateFile(Aside, DELETE, kShareAll, nullptr, OPEN_EXISTING, 0, nullptr);
    if (aside == INVALID_HANDLE_VALUE)
        return;
    if (OpenedAt(aside, Aside))
        MarkForDeletion(aside);
    CloseHandle(aside);
}

// The copy in the image's place, in one call of the system's. It opens the copy
// shared with no one, so the run lets its own handle go for it; the place it
// holds meanwhile tells other runs that the copy is a live run's. Another
// run's tidying may hold the copy open for a moment: the swap is asked again.
uint16_t SwapCopyIn() {
    HostFileInfo copy;
    uint16_t result = HostDescribeFile(FileOf(Reading), &copy);
    if (result != 0)
        return Fail(ImageFailure::kRefused, result);
    if (Refused("image-rename", &result))
        return result;
    CloseHandle(Reading);
    Reading = INVALID_HANDLE_VALUE;
    DWORD error = ERROR_SUCCESS;
    for (int attempt = 0; attempt < kSwapAttempts; attempt++) {
        if (WinReplaceFile(Image.path, CopyPath, Aside, 0)) {
            error = ERROR_SUCCESS;
            break;
        }
        error = GetLastError();
        if (error != ERROR_SHARING_VIOLATION)
            break;
        Sleep(1);
    }
    if (error != ERROR_SUCCESS) {
        UndoSwap(error, copy.id);
        if (error == ERROR_SHARING_VIOLATION)
            return Fail(ImageFailure::kHeldByOtherProgram, kDosSharingViolation);
        return FailOnError(error);
    }
    // From here the copy is the program; this run holds it as it held the image.
    Reading = OpenKnown(Image.path, copy.id, GENERIC_READ);
    if (Reading != INVALID_HANDLE_VALUE)
        HoldAlive(Reading);
    DropAside();
    return 0;
}

// The image's place held, the copy swapped in; the image, left aside, dropped.
uint16_t PutInPlace() {
    uint16_t result;
    if (!MakeAsidePath(Aside))
        return Fail(ImageFailure::kRefused, kDosPathNotFound);
    if (Refused("image-aside", &result))
        return result;
    result = HoldPlace();
    if (result != 0)
        return result;
    result = SwapCopyIn();
    ReleasePlace();
    return result;
}

} // namespace

uint16_t ImageStepFail(ImageFailure reason, bool, uint16_t result) {
    return Fail(reason, result);
}

uint16_t ImageStepBegin(uint64_t* size) {
    uint16_t result;
    if (Refused("image-read", &result))
        return result;
    HostFileInfo info;
    result = HostDescribeFile(FileOf(Image.file), &info);
    if (result != 0)
        return Fail(ImageFailure::kRefused, result);
    *size = info.size;
    Writing = Reading = INVALID_HANDLE_VALUE;
    size_t length = 0;
    const wchar_t* image = ImageName(&length);
    wchar_t name[kLeftoverNameMax + 1];
    MakeCopyName(image, length, name);
    return PathBeside(name, CopyPath) ? 0 : Fail(ImageFailure::kRefused, kDosPathNotFound);
}

// The copy's one name first, then each image moved aside: a live run's file
// is one the tidying cannot lock at its alive byte, or cannot open at all (a
// copy being written is shared with no one who would delete it).
bool ImageStepNextLeftover(bool first, LeftoverFile* file) {
    *file = LeftoverFile{};
    Leftover = INVALID_HANDLE_VALUE;
    if (first) {
        AtCopysName = true;
        Leftover = OpenLeftover(CopyPath);
        DWORD error = Leftover == INVALID_HANDLE_VALUE ? GetLastError() : 0;
        if (Leftover != INVALID_HANDLE_VALUE && !OpenedAt(Leftover, CopyPath)) {
            CloseHandle(Leftover);
            Leftover = INVALID_HANDLE_VALUE;
        }
        if (Leftover == INVALID_HANDLE_VALUE && error != ERROR_FILE_NOT_FOUND) {
            file->copysName = true;
            file->held = error == ERROR_SHARING_VIOLATION;
            file->regular = file->held;
            return true;
        }
    }
    if (Leftover == INVALID_HANDLE_VALUE) {
        bool firstAside = AtCopysName;
        AtCopysName = false;
        if (!OpenNextAside(firstAside))
            return false;
    }
    file->copysName = AtCopysName;
    OVERLAPPED alive = AliveByte();
    LeftoverLocked = WinLockFileEx(Leftover, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0,
                                   1, 0, &alive) != 0;
    HostFileInfo info;
    // A copy is let go by its run only while that run swaps it in, holding the place.
    file->held = !LeftoverLocked || (AtCopysName && SwapUnderWay());
    file->regular =
        HostDescribeFile(FileOf(Leftover), &info) == 0 && info.kind == HostKind::kRegular;
    file->isImage = file->regular && HostIsOwnImage(info.id);
    file->runsKind = true;
    file->size = info.size;
    return true;
}

bool ImageStepReadLeftover(uint64_t offset, void* buffer, uint32_t size) {
    return ReadExactly(Leftover, offset, buffer, size);
}

bool ImageStepReadImage(uint64_t offset, void* buffer, uint32_t size) {
    return ReadExactly(Image.file, offset, buffer, size);
}

void ImageStepRemoveLeftover() {
    MarkLeftoverForDeletion(Leftover);
}

void ImageStepCloseLeftover() {
    if (Leftover == INVALID_HANDLE_VALUE)
        return;
    if (LeftoverLocked) {
        OVERLAPPED alive = AliveByte();
        WinUnlockFileEx(Leftover, 0, 1, 0, &alive);
    }
    LeftoverLocked = false;
    CloseHandle(Leftover);
    Leftover = INVALID_HANDLE_VALUE;
}

// The copy, hidden, locked alive to every other run, under the copy's name
// where no other file has it.
uint16_t ImageStepCreateCopy(int attempt) {
    uint16_t result;
    if (attempt == 0 && Refused("image-create", &result))
        return result;
    // Not shared with any deleter: another run's clean-up cannot take it even
    // before its byte is locked, while it is still empty.
    Writing = WinCreateFile(CopyPath, GENERIC_READ | GENERIC_WRITE | DELETE | WRITE_OWNER,
                            FILE_SHARE_READ, nullptr, CREATE_NEW, FILE_ATTRIBUTE_HIDDEN, nullptr);
    if (Writing != INVALID_HANDLE_VALUE) {
        HoldAlive(Writing);
        return 0;
    }
    DWORD error = GetLastError();
    if (error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS)
        return kImageNameTaken;
    return FailOnError(error);
}

uint16_t ImageStepBeginWriting() {
    uint16_t result;
    return Refused("image-write", &result) ? result : 0;
}

// Windows has no copy between two files in the kernel that keeps to a range.
uint16_t ImageStepCopyInSystem(uint64_t, uint64_t, uint64_t* moved) {
    *moved = 0;
    return 0;
}

uint16_t ImageStepReadForCopy(uint64_t offset, void* buffer, uint32_t size) {
    uint32_t got = 0;
    uint16_t result = ReadAt(Image.file, offset, buffer, size, &got);
    if (result != 0)
        return Fail(ImageFailure::kRefused, result);
    // The image changed size under us: nothing consistent to patch.
    return got == size ? 0 : Fail(ImageFailure::kRefused, kDosReadFault);
}

uint16_t ImageStepWriteCopy(const void* bytes, uint32_t count) {
    uint32_t put = 0;
    uint16_t result = HostWrite(FileOf(Writing), bytes, count, &put);
    if (result != 0)
        return Fail(ImageFailure::kRefused, result);
    return put == count ? 0 : Fail(ImageFailure::kDiskFull, kShortWrite);
}

uint16_t ImageStepCopyTraits() {
    uint16_t result;
    if (Refused("image-attributes", &result))
        return result;
    return GiveTraits(Writing);
}

// No one could start a program held open for writing: from here the copy is
// held for reading only, still alive to other runs.
uint16_t ImageStepSyncCopy() {
    uint16_t result;
    if (Refused("image-sync", &result))
        return result;
    if (!WinFlushFileBuffers(Writing))
        return FailOnError(GetLastError());
    Reading = WinCreateFile(CopyPath, GENERIC_READ,
                            FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                            OPEN_EXISTING, 0, nullptr);
    if (Reading == INVALID_HANDLE_VALUE)
        return FailOnError(GetLastError());
    HoldAlive(Reading);
    CloseHandle(Writing);
    Writing = INVALID_HANDLE_VALUE;
    return 0;
}

// The copy has its own name from the start.
uint16_t ImageStepNameCopy(int) {
    return 0;
}

uint16_t ImageStepSwap() {
    return PutInPlace();
}

// A copy that did not take the image's place leaves nothing behind: where it
// could not be marked for deletion, it goes by its name once closed (no one
// else opens a copy under a run's own name).
void ImageStepDiscardCopy() {
    bool marked = false;
    if (Writing != INVALID_HANDLE_VALUE) {
        marked = MarkForDeletion(Writing);
        CloseHandle(Writing);
    }
    if (Reading != INVALID_HANDLE_VALUE) {
        HANDLE deleting = WinReOpenFile(Reading, DELETE,
                                        FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, 0);
        if (deleting != INVALID_HANDLE_VALUE) {
            marked = MarkForDeletion(deleting);
            CloseHandle(deleting);
        }
        CloseHandle(Reading);
    }
    if ((Writing != INVALID_HANDLE_VALUE || Reading != INVALID_HANDLE_VALUE) && !marked)
        WinDeleteFile(CopyPath);
    Writing = Reading = INVALID_HANDLE_VALUE;
}

// Where the new image could not be opened again at its name after the swap
// (another run has swapped it already), the run knows no image of its own.
void ImageStepTakeCopy(uint32_t, const uint8_t*, uint32_t) {
    CloseHandle(Image.file);
    Image.file = Reading;
    Reading = INVALID_HANDLE_VALUE;
    HostFileInfo info;
    Image.known =
        Image.file != INVALID_HANDLE_VALUE && HostDescribeFile(FileOf(Image.file), &info) == 0;
    if (Image.known)
        Image.id = info.id;
}

// Windows gives a program no way to put a folder's entries on the disk (the
// swap's write-through flag is not supported); NTFS logs the renames in its
// journal, which it writes on its own.
uint16_t ImageStepSyncFolder() {
    return 0;
}

bool HostFindOwnImage() {
    if (Image.known)
        CloseHandle(Image.file);
    Image.known = false;
    Image.path[0] = 0;
    Image.narrowPath.text[0] = 0;
    Image.narrowPath.length = 0;
    Image.reportPath[0] = 0;
    SetImageFailure(ImageFailure::kNotIdentified, Image.reportPath);
    DWORD length = GetModuleFileNameW(nullptr, Scratch, kWideMax);
    if (length == 0 || length >= kWideMax)
        return false;
    HANDLE file =
        WinCreateFile(Scratch, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                      nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    HostFileInfo info;
    if (HostDescribeFile(FileOf(file), &info) != 0 || info.kind != HostKind::kRegular ||
        !FileHoldsLoadedHeaders(file) || !FinalPath(file, Image.path)) {
        CloseHandle(file);
        return false;
    }
    ReportPath(Image.path, Image.reportPath);
    // Another run may have put its copy at the name before this one began
    // (a process created suspended): headers alike, but not this process's file.
    if (!LoadedFrom(file)) {
        CloseHandle(file);
        SetImageFailure(ImageFailure::kReplaced, Image.reportPath);
        return false;
    }
    uint32_t narrowLength = 0;
    if (NarrowText(Image.path, -1, Image.narrowPath.text, kHostPathMax, &narrowLength))
        Image.narrowPath.length = static_cast<uint16_t>(narrowLength);
    HoldAlive(file);
    Image.file = file;
    Image.id = info.id;
    Image.known = true;
    ClearImageFailure();
    return true;
}

bool HostIsOwnImage(const HostFileId& id) {
    return Image.known && id.volume == Image.id.volume && id.fileHigh == Image.id.fileHigh &&
           id.fileLow == Image.id.fileLow;
}

uint16_t HostCheckImageWritable() {
    if (!Image.known)
        return Fail(ImageFailure::kNotIdentified, kDosAccessDenied);
    ClearImageFailure();
    HostFileInfo info;
    uint16_t result = HostDescribeFile(FileOf(Image.file), &info);
    if (result != 0)
        return Fail(ImageFailure::kRefused, result);
    if (info.readOnly)
        return Fail(ImageFailure::kReadOnly, kDosAccessDenied);
    // The place must still hold the image: another run may have put its copy there.
    return PlaceHoldsImage() ? 0 : Fail(ImageFailure::kReplaced, kDosAccessDenied);
}

uint16_t HostReadImage(uint32_t position, void* buffer, uint32_t count, uint32_t* done) {
    *done = 0;
    if (!Image.known)
        return kDosInvalidHandle;
    return ReadAt(Image.file, position, buffer, count, done);
}

static bool Replacing = false;

bool ReplacingImage() {
    return Replacing;
}

uint16_t HostReplaceImage(uint32_t position, const uint8_t* bytes, uint32_t count, uint32_t* done) {
    *done = 0;
    if (!Image.known)
        return Fail(ImageFailure::kNotIdentified, kDosAccessDenied);
    ClearImageFailure();
    HoldBreaks();
    Replacing = true;
    uint16_t result = ReplaceImageByPlan(position, bytes, count, done);
    Replacing = false;
    ReleaseBreaks();
    return result;
}
