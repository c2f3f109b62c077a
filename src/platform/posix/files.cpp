#include "platform/posix/files.h"

#include <errno.h>
#include <string.h>

#include "platform/machine.h"
#include "platform/posix/dospath.h"
#include "platform/posix/dosresult.h"
#include "platform/posix/faults.h"
#include "platform/posix/image.h"
#include "platform/posix/syscalls.h"

namespace {

enum Access : uint8_t { kRead = 0, kWrite = 1, kReadWrite = 2 };

struct OpenFile {
    bool open;
    Access access;
    int fd;       // -1 for a device that swallows what is written (AUX, PRN)
    bool regular; // a regular file: seekable, lockable, read to the full count
    bool image;   // the running executable, read and rewritten through image.h
    uint32_t imagePosition;
};

// DOS gives a process 20 handles, five of them taken by its standard devices.
constexpr uint16_t kHandleCount = 20;
constexpr uint16_t kFirstFileHandle = 5;

OpenFile Files[kHandleCount];

// A file opened for reading only is read through a block of its own: the list
// is read 128 bytes at a time, as DOS reads text, and a system call and a lock
// probe for each read would cost more than all the rest of a run. The host
// position stays at the end of what the block holds.
constexpr uint16_t kReadAheadSize = 16384;

struct ReadAhead {
    bool on;
    uint16_t next; // the first byte of bytes not handed out yet
    uint16_t end;
    uint8_t* bytes;
};

ReadAhead Ahead[kHandleCount];
// Apart from the rest, so that only the blocks of files read are ever touched.
uint8_t AheadBytes[kHandleCount][kReadAheadSize];

void ForgetReadAhead(uint16_t handle, bool on) {
    Ahead[handle].on = on;
    Ahead[handle].next = Ahead[handle].end = 0;
    Ahead[handle].bytes = AheadBytes[handle];
}

OpenFile* FileOf(uint16_t handle) {
    if (handle >= kHandleCount || !Files[handle].open)
        return nullptr;
    return &Files[handle];
}

bool CanRead(const OpenFile& f) {
    return f.access == kRead || f.access == kReadWrite;
}

bool CanWrite(const OpenFile& f) {
    return f.access == kWrite || f.access == kReadWrite;
}

// DOS region locks are mandatory: a transfer over bytes that another holder
// has locked fails. Where the file system keeps no locks, nothing is locked.
bool RegionLockedByOther(const OpenFile& f, uint16_t count) {
    struct flock probe = {};
    probe.l_type = F_WRLCK;
    probe.l_whence = SEEK_CUR;
    probe.l_start = 0;
    probe.l_len = count;
    if (SysFcntlLock(f.fd, F_OFD_GETLK, &probe) != 0)
        return false;
    return probe.l_type != F_UNLCK;
}

// Fills the block from the host position, after the bytes handed out. Bytes
// that another holder has locked end the block where they begin, and a read of
// count bytes over them fails, as DOS fails it; a lock taken later over bytes
// the block already holds is not seen.
uint16_t FillReadAhead(const OpenFile& f, ReadAhead* a, uint16_t count) {
    uint16_t left = static_cast<uint16_t>(a->end - a->next);
    if (left > 0 && SysLseek(f.fd, -static_cast<off_t>(left), SEEK_CUR) < 0)
        return DosResultFromErrno(errno);
    a->next = a->end = 0;
    uint16_t room = kReadAheadSize;
    struct flock probe = {};
    probe.l_type = F_WRLCK;
    probe.l_whence = SEEK_CUR;
    probe.l_len = kReadAheadSize;
    if (SysFcntlLock(f.fd, F_OFD_GETLK, &probe) == 0 && probe.l_type != F_UNLCK) {
        off_t position = SysLseek(f.fd, 0, SEEK_CUR);
        if (position < 0)
            return DosResultFromErrno(errno);
        off_t before = probe.l_start > position ? probe.l_start - position : 0;
        if (before < count)
            return kDosLockViolation;
        room = static_cast<uint16_t>(before);
    }
    while (a->end < room) {
        ssize_t n = SysRead(f.fd, a->bytes + a->end, room - a->end);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            uint16_t result = DosResultFromErrno(errno, Transfer::kRead);
            if (a->end > 0 && SysLseek(f.fd, -static_cast<off_t>(a->end), SEEK_CUR) >= 0)
                a->end = 0;
            return result;
        }
        if (n == 0)
            break;
        a->end = static_cast<uint16_t>(a->end + n);
    }
    return 0;
}

// A FIFO would block the open or the reads, a device may never end (or act on
// being opened at all), a directory or a socket is no file of records or lines:
// only a regular file is opened. The open itself never waits, not even for a
// FIFO's other end; what it opened is judged by the descriptor, so that nothing
// put in the path's place meanwhile slips through, and the transfers then wait
// as they do on any file.
uint16_t OpenHostFile(const char* host, Access access, OpenFile* f) {
    static const int kFlags[] = {O_RDONLY, O_WRONLY, O_RDWR};
    int fd = SysOpen(host, kFlags[access] | O_CLOEXEC | O_NOCTTY | O_NONBLOCK, 0);
    if (fd < 0)
        return DosResultFromErrno(errno);
    struct stat st;
    uint16_t result = 0;
    if (SysFstat(fd, &st) != 0)
        result = DosResultFromErrno(errno);
    else if (!S_ISREG(st.st_mode))
        result = kDosAccessDenied;
    else if (access != kRead && (st.st_mode & 0222) == 0)
        result = kDosAccessDenied; // read-only, even for a user the host lets write
    else if (access != kRead && IsRunningImage(st))
        result = kDosAccessDenied; // the program's own file, by another name
    else if (int status = SysFcntlFlags(fd, F_GETFL, 0);
             status < 0 || SysFcntlFlags(fd, F_SETFL, status & ~O_NONBLOCK) != 0)
        result = DosResultFromErrno(errno);
    if (result != 0) {
        SysClose(fd);
        return result;
    }
    f->fd = fd;
    f->regular = true;
    f->image = false;
    return 0;
}

} // namespace

void StartFiles() {
    for (uint16_t h = 0; h < kHandleCount; h++) {
        Files[h] = OpenFile{};
        ForgetReadAhead(h, false);
    }
    Files[0] = {true, kRead, 0, false, false, 0};
    Files[1] = {true, kWrite, 1, false, false, 0};
    Files[2] = {true, kWrite, 2, false, false, 0};
    Files[3] = {true, kReadWrite, -1, false, false, 0};
    Files[4] = {true, kWrite, -1, false, false, 0};
}

void CloseAllFiles() {
    for (uint16_t h = kFirstFileHandle; h < kHandleCount; h++)
        if (Files[h].open && Files[h].fd >= 0)
            SysClose(Files[h].fd);
    StartFiles();
}

uint16_t DosOpen(const char* path, uint8_t mode, uint16_t* handle) {
    uint16_t result;
    if (CountFileOperation("open", path, &result))
        return result;
    uint8_t access = mode & 0x07;
    if (access > kReadWrite)
        return kDosInvalidAccess;
    uint16_t h = kFirstFileHandle;
    while (h < kHandleCount && Files[h].open)
        h++;
    if (h == kHandleCount)
        return kDosTooManyOpenFiles;
    OpenFile f = {};
    f.access = static_cast<Access>(access);
    // The program's own file opens by the path recorded for it, never by a
    // host path, and only as the very file the process was started from.
    if (strcmp(path, kRunningImageDosPath) == 0) {
        result = OpenRunningImage(access != kRead);
        if (result != 0)
            return result;
        f.fd = -1;
        f.image = true;
    } else {
        HostPath host;
        result = MapDosPath(path, &host);
        if (result != 0)
            return result;
        struct stat st;
        if (SysStat(host.text, &st) != 0)
            return DosResultFromErrno(errno);
        // Not even opened: see OpenHostFile.
        if (!S_ISREG(st.st_mode))
            return kDosAccessDenied;
        // Held open for writing, it could not be started meanwhile.
        if (access != kRead && IsRunningImage(st))
            return kDosAccessDenied;
        result = OpenHostFile(host.text, f.access, &f);
        if (result != 0)
            return result;
    }
    f.open = true;
    Files[h] = f;
    ForgetReadAhead(h, f.regular && f.access == kRead);
    *handle = h;
    return 0;
}

uint16_t DosClose(uint16_t handle) {
    uint16_t result;
    if (CountFileOperation("close", handle, &result))
        return result;
    OpenFile* f = FileOf(handle);
    if (f == nullptr)
        return kDosInvalidHandle;
    result = 0;
    // The standard streams stay open underneath: the screen is shown on them at the end.
    if (f->fd > 2 && SysClose(f->fd) != 0 && errno != EINTR)
        result = DosResultFromErrno(errno);
    *f = OpenFile{};
    ForgetReadAhead(handle, false);
    return result;
}

uint16_t DosRead(uint16_t handle, void* buffer, uint16_t count, uint16_t* done) {
    *done = 0;
    uint16_t result;
    if (CountFileOperation("read", handle, &result))
        return result;
    OpenFile* f = FileOf(handle);
    if (f == nullptr)
        return kDosInvalidHandle;
    if (!CanRead(*f))
        return kDosAccessDenied;
    if (f->image) {
        result = ReadRunningImage(f->imagePosition, buffer, count, done);
        f->imagePosition += *done;
        return result;
    }
    if (f->fd < 0 || count == 0)
        return 0;
    uint8_t* p = static_cast<uint8_t*>(buffer);
    ReadAhead* a = &Ahead[handle];
    if (a->on && count <= kReadAheadSize) {
        if (a->end - a->next < count) {
            result = FillReadAhead(*f, a, count);
            if (result != 0)
                return result;
        }
        uint16_t n = static_cast<uint16_t>(a->end - a->next < count ? a->end - a->next : count);
        memcpy(p, a->bytes + a->next, n);
        a->next = static_cast<uint16_t>(a->next + n);
        *done = n;
        return 0;
    }
    if (a->on) {
        // More than a block at once: read directly, from the first byte not handed out.
        uint16_t left = static_cast<uint16_t>(a->end - a->next);
        if (left > 0 && SysLseek(f->fd, -static_cast<off_t>(left), SEEK_CUR) < 0)
            return DosResultFromErrno(errno);
        a->next = a->end = 0;
    }
    if (f->regular && RegionLockedByOther(*f, count))
        return kDosLockViolation;
    uint16_t total = 0;
    while (total < count) {
        ssize_t n = SysRead(f->fd, p + total, count - total);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            *done = total;
            return DosResultFromErrno(errno, Transfer::kRead);
        }
        total = static_cast<uint16_t>(total + n);
        // A device gives what it has; only a file is read to the full count.
        if (n == 0 || !f->regular)
            break;
    }
    *done = total;
    return 0;
}

uint16_t DosWrite(uint16_t handle, const void* buffer, uint16_t count, uint16_t* done) {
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
    const uint8_t* p = static_cast<const uint8_t*>(buffer);
    if (f->image) {
        result = ReplaceImageBytes(f->imagePosition, p, count, done);
        f->imagePosition += *done;
        return result;
    }
    if (f->fd < 0) {
        *done = count;
        return 0;
    }
    if (f->regular && RegionLockedByOther(*f, count))
        return kDosLockViolation;
    uint16_t total = 0;
    while (total < count) {
        ssize_t n = SysWrite(f->fd, p + total, count - total);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            *done = total;
            // A full disk is a short write to DOS, not an error.
            if (errno == ENOSPC || errno == EDQUOT || errno == EFBIG)
                return 0;
            return DosResultFromErrno(errno, Transfer::kWrite);
        }
        if (n == 0)
            break;
        total = static_cast<uint16_t>(total + n);
    }
    *done = total;
    return 0;
}

uint16_t DosSeek(uint16_t handle, uint32_t position) {
    uint16_t result;
    if (CountFileOperation("seek", handle, &result))
        return result;
    OpenFile* f = FileOf(handle);
    if (f == nullptr)
        return kDosInvalidHandle;
    if (f->image)
        f->imagePosition = position;
    if (f->fd < 0)
        return 0;
    if (SysLseek(f->fd, static_cast<off_t>(position), SEEK_SET) < 0) {
        // A device has no position; DOS ignores a seek on one.
        if (errno == ESPIPE)
            return 0;
        return DosResultFromErrno(errno);
    }
    Ahead[handle].next = Ahead[handle].end = 0;
    return 0;
}

static uint16_t ChangeRegionLock(uint16_t handle, uint32_t offset, uint32_t length, bool lock) {
    OpenFile* f = FileOf(handle);
    if (f == nullptr)
        return kDosInvalidHandle;
    if (!f->regular)
        return kDosInvalidFunction;
    if (length == 0)
        return 0;
    struct flock region = {};
    // A write lock needs a descriptor open for writing; a read-only handle
    // takes a shared one, which still keeps every writer out.
    region.l_type = !lock ? F_UNLCK : !CanWrite(*f) ? F_RDLCK : F_WRLCK;
    region.l_whence = SEEK_SET;
    region.l_start = static_cast<off_t>(offset);
    region.l_len = static_cast<off_t>(length);
    if (SysFcntlLock(f->fd, F_OFD_SETLK, &region) == 0)
        return 0;
    if (errno == EAGAIN || errno == EACCES)
        return kDosLockViolation;
    return DosResultFromErrno(errno);
}

uint16_t DosLockRegion(uint16_t handle, uint32_t offset, uint32_t length) {
    uint16_t result;
    if (CountFileOperation("lock", handle, &result))
        return result;
    return ChangeRegionLock(handle, offset, length, true);
}

uint16_t DosUnlockRegion(uint16_t handle, uint32_t offset, uint32_t length) {
    uint16_t result;
    if (CountFileOperation("unlock", handle, &result))
        return result;
    return ChangeRegionLock(handle, offset, length, false);
}
