#include "platform/pc/files.h"

#include <stddef.h>

#include "platform/machine.h"
#include "platform/pc/handles.h"
#include "platform/pc/keptend.h"
#include "platform/pc/locks.h"
#include "platform/pc/ownimage.h"
#include "platform/testing/hooks.h"

namespace {

// Within one page wherever the table lies: every run starts by filling it.
alignas(1024) OpenFile Files[kHandleCount];
static_assert(sizeof Files <= 1024);
// Apart from the handles, so that a handle stays small: written only on an
// open, and read only for a report.
char Names[kHandleCount][sizeof FileFailure{}.name];
// The host paths of the open files, kept for a failure's report, packed one
// after another: a run's few short paths then touch a page or two, not one
// page for each file. A path is made in OpeningPath and kept once its file
// is open; a closed file's path is taken out and those after it moved down.
// One object, so that its bookkeeping, the path being made and the first
// paths kept share pages.
struct KeptPaths {
    uint32_t used;
    uint32_t start[kHandleCount];
    uint16_t size[kHandleCount]; // the bytes kept, with the closing NUL; 0 for none
    uint16_t length[kHandleCount];
    HostPath opening;
    char store[kHandleCount * kHostPathMax];
} Kept;
HostPath& OpeningPath = Kept.opening;

FileFailure Failure;
bool Failed = false;
FullPathFinder Finder = nullptr;

void CopyName(char* to, const char* from) {
    size_t i = 0;
    for (; from[i] != 0 && i + 1 < sizeof FileFailure{}.name; i++)
        to[i] = from[i];
    to[i] = 0;
}

void CopyPath(HostPath* to, const HostPath& from) {
    to->length = from.length;
    for (uint32_t i = 0; i <= from.length && i < kHostPathMax; i++)
        to->text[i] = from.text[i];
}

void ForgetPath(uint16_t handle) {
    uint16_t size = Kept.size[handle];
    if (size == 0)
        return;
    uint32_t start = Kept.start[handle];
    for (uint32_t i = start + size; i < Kept.used; i++)
        Kept.store[i - size] = Kept.store[i];
    for (uint16_t h = 0; h < kHandleCount; h++)
        if (Kept.size[h] != 0 && Kept.start[h] > start)
            Kept.start[h] -= size;
    Kept.used -= size;
    Kept.size[handle] = 0;
    Kept.length[handle] = 0;
}

void KeepPath(uint16_t handle, const HostPath& path) {
    ForgetPath(handle);
    uint16_t size = 0;
    for (uint32_t i = 0; i <= path.length && i < kHostPathMax; i++)
        Kept.store[Kept.used + size++] = path.text[i];
    Kept.start[handle] = Kept.used;
    Kept.size[handle] = size;
    Kept.length[handle] = path.length;
    Kept.used += size;
}

void CopyKeptPath(HostPath* to, uint16_t handle) {
    to->length = Kept.size[handle] != 0 ? Kept.length[handle] : 0;
    to->text[0] = 0;
    for (uint16_t i = 0; i < Kept.size[handle]; i++)
        to->text[i] = Kept.store[Kept.start[handle] + i];
}

void ForgetAllPaths() {
    for (uint16_t h = 0; h < kHandleCount; h++) {
        Kept.size[h] = 0;
        Kept.length[h] = 0;
    }
    Kept.used = 0;
}

void NoteOpenFailure(const char* dosPath, const HostPath& path, uint16_t result,
                     bool severalNames) {
    Failed = true;
    Failure.operation = EndStep::kOpen;
    CopyName(Failure.name, dosPath);
    Failure.result = result;
    Failure.hostError = HostTakeError();
    Failure.refusal = TakeRefusal();
    CopyPath(&Failure.path, path);
    Failure.severalNames = severalNames;
}

// Only what fails on a file of the host is told: a device's failure is no
// file's, and the program's own file tells of itself.
uint16_t NoteFailure(EndStep operation, uint16_t handle, uint16_t result) {
    if (result == 0 || handle >= kHandleCount || !Files[handle].open ||
        Files[handle].kind != HandleKind::kFile)
        return result;
    Failed = true;
    Failure.operation = operation;
    CopyName(Failure.name, Names[handle]);
    Failure.result = result;
    Failure.hostError = HostTakeError();
    Failure.refusal = TakeRefusal();
    CopyKeptPath(&Failure.path, handle);
    Failure.severalNames = false;
    return result;
}

// A FIFO would block the open or the reads, a device may never end (or act on
// being opened at all), a directory or a socket is no file of records or lines:
// only a regular file is opened. The open itself never waits, not even for a
// FIFO's other end; what it opened is judged by the open file, so that nothing
// put in the path's place meanwhile slips through, and the transfers then wait
// as they do on any file.
uint16_t OpenHostFile(const char* dosPath, OpenFile* f, HostPath* found, bool* severalNames) {
    HostPath& path = *found;
    HostFileInfo info;
    uint16_t result = HostFindPath(dosPath, &path, &info);
    if (result != 0) {
        *severalNames = result == kDosFileNotFound && path.length > 0;
        return result;
    }
    bool writing = f->access != HostAccess::kRead;
    // Not even opened: see above.
    if (info.kind != HostKind::kRegular) {
        NoteRefusal(info.kind == HostKind::kDirectory ? Refusal::kDirectory : Refusal::kNotRegular);
        return kDosAccessDenied;
    }
    // Held open for writing, it could not be started meanwhile.
    if (writing && HostIsOwnImage(info.id)) {
        NoteRefusal(Refusal::kOwnImage);
        return kDosAccessDenied;
    }
    HostFile file;
    result = HostOpen(path, f->access, &file);
    if (result != 0)
        return result;
    result = HostDescribeFile(file, &info);
    Refusal refusal = Refusal::kNone;
    if (result == 0 && info.kind != HostKind::kRegular)
        refusal = info.kind == HostKind::kDirectory ? Refusal::kDirectory : Refusal::kNotRegular;
    else if (result == 0 && writing && info.readOnly)
        refusal = Refusal::kReadOnly; // read-only, even for a user the host lets write
    else if (result == 0 && writing && HostIsOwnImage(info.id))
        refusal = Refusal::kOwnImage; // the program's own file, by another name
    if (refusal != Refusal::kNone) {
        NoteRefusal(refusal);
        result = kDosAccessDenied;
    }
    if (result != 0) {
        HostClose(file);
        return result;
    }
    f->kind = HandleKind::kFile;
    f->file = file;
    f->position = 0;
    return 0;
}

// Reads count bytes from the host's position: a file to the full count, a
// device what it has.
uint16_t ReadFromHost(OpenFile* f, uint8_t* buffer, uint16_t count, uint16_t* done) {
    uint16_t total = 0;
    while (total < count) {
        uint32_t n = 0;
        uint16_t result = HostRead(f->file, buffer + total, count - total, &n);
        total = static_cast<uint16_t>(total + n);
        if (f->kind == HandleKind::kFile)
            f->position += n;
        if (result != 0) {
            *done = total;
            return result;
        }
        if (n == 0 || f->kind != HandleKind::kFile)
            break;
    }
    *done = total;
    return 0;
}

} // namespace

OpenFile* FileOf(uint16_t handle) {
    if (handle >= kHandleCount || !Files[handle].open)
        return nullptr;
    return &Files[handle];
}

void StartFiles() {
    for (uint16_t h = 0; h < kHandleCount; h++)
        Files[h] = OpenFile{};
    ForgetAllPaths();
    auto device = [](HostAccess access, HandleKind kind, HostFile file) {
        OpenFile f = {};
        f.open = true;
        f.access = access;
        f.kind = kind;
        f.file = file;
        return f;
    };
    Files[0] = device(HostAccess::kRead, HandleKind::kStream, HostStandardFile(0));
    // Standard output closed when the program started is closed to DOS too: the
    // lines a program writes there itself then fail as they would on DOS.
    if (!HostStandardFileClosed(1))
        Files[1] = device(HostAccess::kWrite, HandleKind::kStream, HostStandardFile(1));
    Files[2] = device(HostAccess::kWrite, HandleKind::kStream, HostStandardFile(2));
    Files[3] = device(HostAccess::kReadWrite, HandleKind::kNullDevice, {});
    Files[4] = device(HostAccess::kWrite, HandleKind::kNullDevice, {});
}

void CloseAllFiles() {
    for (uint16_t h = kFirstFileHandle; h < kHandleCount; h++)
        if (Files[h].open && Files[h].kind == HandleKind::kFile)
            HostClose(Files[h].file);
    StartFiles();
}

const FileFailure* LastFileFailure() {
    return Failed ? &Failure : nullptr;
}

uint16_t NoteLockFailure(uint16_t handle, uint16_t result) {
    return NoteFailure(EndStep::kLock, handle, result);
}

void SetFullPathFinder(FullPathFinder finder) {
    Finder = finder;
}

void FindFullPath(const char* hostPath, HostPath* full) {
    if (Finder != nullptr) {
        Finder(hostPath, full);
        return;
    }
    HostPath path;
    path.length = 0;
    while (hostPath[path.length] != 0 && path.length + 1u < kHostPathMax)
        path.length++;
    for (uint16_t i = 0; i < path.length; i++)
        path.text[i] = hostPath[i];
    path.text[path.length] = 0;
    CopyPath(full, path);
}

uint16_t DosOpen(const char* path, uint8_t mode, uint16_t* handle) {
    BeginFileOperation();
    uint16_t h = kFirstFileHandle;
    while (h < kHandleCount && Files[h].open)
        h++;
    OpeningPath.length = 0;
    OpeningPath.text[0] = 0;
    uint16_t result;
    if (CountFileOperation("open", path, &result)) {
        if (!IsOwnImageDosPath(path))
            NoteOpenFailure(path, OpeningPath, result, false);
        return result;
    }
    uint8_t access = mode & 0x07;
    if (access > 2)
        return kDosInvalidAccess;
    if (h == kHandleCount)
        return kDosTooManyOpenFiles;
    OpenFile f = {};
    f.access = static_cast<HostAccess>(access);
    // The program's own file opens by the path recorded for it, never by a
    // host path, and only as the very file the process was started from.
    if (IsOwnImageDosPath(path)) {
        result = OpenOwnImage(f.access != HostAccess::kRead);
        f.kind = HandleKind::kImage;
    } else {
        bool severalNames = false;
        result = OpenHostFile(path, &f, &OpeningPath, &severalNames);
        if (result != 0) {
            NoteOpenFailure(path, OpeningPath, result, severalNames);
            return result;
        }
        CopyName(Names[h], path);
        KeepPath(h, OpeningPath);
    }
    if (result != 0)
        return result;
    f.open = true;
    Files[h] = f;
    *handle = h;
    return 0;
}

static uint16_t CloseOpenHandle(uint16_t handle) {
    uint16_t result;
    if (CountFileOperation("close", handle, &result))
        return NoteFailure(EndStep::kClose, handle, result);
    OpenFile* f = FileOf(handle);
    if (f == nullptr)
        return kDosInvalidHandle;
    result = 0;
    // What was written is on the disk once the file is closed, as DOS writes
    // a file's buffers out at its close: what a run does after (store its
    // position) never runs ahead of it, whatever becomes of the machine.
    if (f->kind == HandleKind::kFile && f->written)
        result = NoteFailure(EndStep::kClose, handle, HostSync(f->file));
    // The standard streams stay open underneath: the screen is shown on them at the end.
    if (f->kind == HandleKind::kFile) {
        uint16_t closed = HostClose(f->file);
        if (result == 0)
            result = NoteFailure(EndStep::kClose, handle, closed);
    }
    ForgetPath(handle);
    *f = OpenFile{};
    return result;
}

static uint16_t ReadHandle(uint16_t handle, void* buffer, uint16_t count, uint16_t* done) {
    *done = 0;
    uint16_t result;
    if (CountFileOperation("read", handle, &result))
        return result;
    OpenFile* f = FileOf(handle);
    if (f == nullptr)
        return kDosInvalidHandle;
    if (!CanRead(*f))
        return kDosAccessDenied;
    if (f->kind == HandleKind::kImage) {
        uint32_t n = 0;
        result = HostReadImage(static_cast<uint32_t>(f->position), buffer, count, &n);
        *done = static_cast<uint16_t>(n);
        f->position += n;
        return result;
    }
    if (f->kind == HandleKind::kNullDevice || count == 0)
        return 0;
    uint8_t* bytes = static_cast<uint8_t*>(buffer);
    if (f->kind == HandleKind::kFile && TransferRefused(f, f->position, count))
        return kDosLockViolation;
    return ReadFromHost(f, bytes, count, done);
}

static bool ReaderGone;
static uint32_t OutputError;

bool WriteMetAGoneReader() {
    return ReaderGone;
}

uint32_t StandardOutputError() {
    return OutputError;
}

static uint16_t WriteHandle(uint16_t handle, const void* buffer, uint16_t count, uint16_t* done) {
    *done = 0;
    uint16_t result;
    if (CountFileOperation("write", handle, &result))
        return result;
    OpenFile* f = FileOf(handle);
    if (f == nullptr)
        return kDosInvalidHandle;
    if (!CanWrite(*f))
        return kDosAccessDenied;
    // DOS would cut the file at the current position on a write of no bytes;
    // here it writes nothing, so no caller can shorten a file by accident.
    if (count == 0)
        return 0;
    const uint8_t* bytes = static_cast<const uint8_t*>(buffer);
    uint32_t n = 0;
    if (f->kind == HandleKind::kImage) {
        result = HostReplaceImage(static_cast<uint32_t>(f->position), bytes, count, &n);
        *done = static_cast<uint16_t>(n);
        f->position += n;
        return result;
    }
    if (f->kind == HandleKind::kNullDevice) {
        *done = count;
        return 0;
    }
    if (f->kind == HandleKind::kFile && TransferRefused(f, f->position, count))
        return kDosLockViolation;
    // A full disk is a short write to DOS, not an error. What the program
    // writes to a standard handle is text in the system's code page.
    result = f->kind == HandleKind::kStream ? HostWriteDosText(f->file, bytes, count, &n)
                                            : HostWrite(f->file, bytes, count, &n);
    *done = static_cast<uint16_t>(n);
    if (f->kind == HandleKind::kFile) {
        f->position += n;
        f->written = f->written || n > 0 || result != 0;
    }
    // DOS knows no pipes: a reader that has gone is a device that failed. The
    // host is told apart, so that the end can take it for what it is.
    if (result != kDosBrokenPipe)
        return result;
    ReaderGone = true;
    return kDosWriteFault;
}

static uint16_t SeekHandle(uint16_t handle, uint32_t position) {
    uint16_t result;
    if (CountFileOperation("seek", handle, &result))
        return result;
    OpenFile* f = FileOf(handle);
    if (f == nullptr)
        return kDosInvalidHandle;
    if (f->kind == HandleKind::kImage)
        f->position = position;
    if (f->kind == HandleKind::kImage || f->kind == HandleKind::kNullDevice)
        return 0;
    uint64_t now = 0;
    result = HostSeek(f->file, position, false, &now);
    // A device has no position; DOS ignores a seek on one.
    if (f->kind == HandleKind::kStream)
        return 0;
    if (result != 0)
        return result;
    f->position = now;
    return 0;
}

// Each failure on a file is kept with the host's own error for it.
uint16_t DosClose(uint16_t handle) {
    BeginFileOperation();
    return CloseOpenHandle(handle);
}

uint16_t DosRead(uint16_t handle, void* buffer, uint16_t count, uint16_t* done) {
    BeginFileOperation();
    return NoteFailure(EndStep::kRead, handle, ReadHandle(handle, buffer, count, done));
}

uint16_t DosWrite(uint16_t handle, const void* buffer, uint16_t count, uint16_t* done) {
    BeginFileOperation();
    uint16_t result = WriteHandle(handle, buffer, count, done);
    // A short write is no failure to DOS, but the host had a reason for it (a
    // full disk, a size limit, a quota): it is kept as this write's, so that
    // the caller who takes it for a failure is told that reason.
    bool failed = result != 0 || *done < count;
    if (failed && handle == 1) {
        OutputError = HostTakeError();
        return result;
    }
    if (result == 0 && failed) {
        NoteFailure(EndStep::kWrite, handle, kShortWrite);
        return 0;
    }
    return NoteFailure(EndStep::kWrite, handle, result);
}

uint16_t DosSeek(uint16_t handle, uint32_t position) {
    BeginFileOperation();
    return NoteFailure(EndStep::kSeek, handle, SeekHandle(handle, position));
}
