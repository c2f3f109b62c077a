// The host's file calls on POSIX, each system call through the table of
// syscalls.h.
#include <errno.h>

#include "platform/pc/host.h"
#include "platform/posix/dospath.h"
#include "platform/posix/dosresult.h"
#include "platform/posix/syscalls.h"
#include "platform/posix/userrights.h"

namespace {

int Fd(HostFile file) {
    return static_cast<int>(file.value);
}

void Describe(const struct stat& st, HostFileInfo* info) {
    info->kind = S_ISREG(st.st_mode)   ? HostKind::kRegular
                 : S_ISDIR(st.st_mode) ? HostKind::kDirectory
                                       : HostKind::kDevice;
    info->readOnly = (st.st_mode & 0222) == 0;
    info->size = st.st_size < 0 ? 0 : static_cast<uint64_t>(st.st_size);
    info->id = {static_cast<uint64_t>(st.st_dev), 0, static_cast<uint64_t>(st.st_ino)};
}

struct flock Region(short type, uint64_t offset, uint64_t length) {
    struct flock region = {};
    region.l_type = type;
    region.l_whence = SEEK_SET;
    region.l_start = static_cast<off_t>(offset);
    region.l_len = static_cast<off_t>(length);
    return region;
}

// The descriptors opened for reading only: another reader's shared lock keeps
// no reader off its bytes, only a writer's lock does.
constexpr int kKnownDescriptors = 1024;
bool ReadOnly[kKnownDescriptors];

void NoteAccess(int fd, bool readOnly) {
    if (fd >= 0 && fd < kKnownDescriptors)
        ReadOnly[fd] = readOnly;
}

bool IsReadOnly(int fd) {
    return fd >= 0 && fd < kKnownDescriptors && ReadOnly[fd];
}

} // namespace

HostFile HostStandardFile(uint8_t which) {
    return HostFile{which > 2 ? 2 : which};
}

// Every look on the way with the user's own rights.
uint16_t HostFindPath(const char* dosPath, HostPath* path, HostFileInfo* info) {
    if (!TakeUserRights()) {
        path->length = 0;
        path->text[0] = 0;
        return kDosAccessDenied;
    }
    struct stat st;
    uint16_t result = MapDosPath(dosPath, path, &st);
    GiveBackRights();
    if (result == 0)
        Describe(st, info);
    return result;
}

uint16_t HostDescribeFile(HostFile file, HostFileInfo* info) {
    struct stat st;
    if (SysFstat(Fd(file), &st) != 0)
        return DosResultFromErrno(errno);
    Describe(st, info);
    return 0;
}

// Opened without waiting, then made to wait as any file does on its transfers.
uint16_t HostOpen(const HostPath& path, HostAccess access, HostFile* file) {
    static const int kFlags[] = {O_RDONLY, O_WRONLY, O_RDWR};
    // The kernel checks the open itself with the user's rights: no file the
    // user may not open is opened for them, and nothing can change between a
    // check and the open.
    if (!TakeUserRights())
        return kDosAccessDenied;
    int fd = SysOpen(path.text,
                     kFlags[static_cast<uint8_t>(access)] | O_CLOEXEC | O_NOCTTY | O_NONBLOCK, 0);
    int error = errno;
    GiveBackRights();
    if (fd < 0)
        return DosResultFromErrno(error);
    // Of the flags F_SETFL changes, the open set only O_NONBLOCK: no need to ask
    // for the others first.
    if (SysFcntlFlags(fd, F_SETFL, 0) != 0) {
        uint16_t result = DosResultFromErrno(errno);
        SysClose(fd);
        return result;
    }
    NoteAccess(fd, access == HostAccess::kRead);
    *file = HostFile{fd};
    return 0;
}

uint16_t HostClose(HostFile file) {
    NoteAccess(Fd(file), false);
    if (SysClose(Fd(file)) != 0 && errno != EINTR)
        return DosResultFromErrno(errno);
    return 0;
}

uint16_t HostRead(HostFile file, void* buffer, uint32_t count, uint32_t* done) {
    *done = 0;
    ssize_t n;
    while ((n = SysRead(Fd(file), buffer, count)) < 0 && errno == EINTR) {
    }
    if (n < 0)
        return DosResultFromErrno(errno, Transfer::kRead);
    *done = static_cast<uint32_t>(n);
    return 0;
}

uint16_t HostWrite(HostFile file, const void* buffer, uint32_t count, uint32_t* done) {
    const uint8_t* bytes = static_cast<const uint8_t*>(buffer);
    uint32_t total = 0;
    uint16_t result = 0;
    while (total < count) {
        ssize_t n = SysWrite(Fd(file), bytes + total, count - total);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            // A full disk is a short write to DOS, not an error; its reason is kept.
            NoteHostError(errno);
            if (errno != ENOSPC && errno != EDQUOT && errno != EFBIG)
                result =
                    errno == EPIPE ? kDosBrokenPipe : DosResultFromErrno(errno, Transfer::kWrite);
            break;
        }
        if (n == 0)
            break;
        total += static_cast<uint32_t>(n);
    }
    *done = total;
    return result;
}

uint16_t HostSeek(HostFile file, int64_t offset, bool fromCurrent, uint64_t* position) {
    off_t now = SysLseek(Fd(file), static_cast<off_t>(offset), fromCurrent ? SEEK_CUR : SEEK_SET);
    if (now < 0)
        return DosResultFromErrno(errno);
    *position = static_cast<uint64_t>(now);
    return 0;
}

// fdatasync: the bytes and what finds them again; the times need not wait for the disk.
uint16_t HostSync(HostFile file) {
    return SysFdatasync(Fd(file)) == 0 ? 0 : DosResultFromErrno(errno, Transfer::kWrite);
}

// Open-file-description locks: a classic record lock is dropped when the
// process closes any other descriptor of the same file.
uint16_t HostLockRange(HostFile file, uint64_t offset, uint64_t length, bool shared) {
    struct flock region = Region(shared ? F_RDLCK : F_WRLCK, offset, length);
    if (SysFcntlLock(Fd(file), F_OFD_SETLK, &region) == 0)
        return 0;
    if (errno == EAGAIN || errno == EACCES)
        return kDosLockViolation;
    return DosResultFromErrno(errno);
}

uint16_t HostUnlockRange(HostFile file, uint64_t offset, uint64_t length) {
    struct flock region = Region(F_UNLCK, offset, length);
    if (SysFcntlLock(Fd(file), F_OFD_SETLK, &region) == 0)
        return 0;
    return DosResultFromErrno(errno);
}

// Where the file system keeps no locks, no one holds any. A descriptor that
// may write is kept off by any lock, one that only reads by a writer's.
bool HostFindLockByOther(HostFile file, uint64_t offset, uint64_t length, uint64_t* first) {
    struct flock probe = Region(IsReadOnly(Fd(file)) ? F_RDLCK : F_WRLCK, offset, length);
    if (SysFcntlLock(Fd(file), F_OFD_GETLK, &probe) != 0 || probe.l_type == F_UNLCK)
        return false;
    *first = probe.l_start < 0 ? 0 : static_cast<uint64_t>(probe.l_start);
    return true;
}
