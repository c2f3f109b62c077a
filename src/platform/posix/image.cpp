// The POSIX host's steps of replacing the running image (the plan is
// hosted/imagereplacement.cpp): the copy is made as a file without a name
// where the file system allows, given its name once it is complete, and swapped
// with the image's.
//
// That name is fixed for each program file, ".~NAME.new", so that a later run
// finds what a run killed in between left there. A run holds a shared
// whole-file lock (flock) on its copy from the moment it has one, and on its
// image from just before the swap, until it is done with them: flock needs no
// descriptor open for writing, so no run's test of another keeps a copy
// swapped in meanwhile from being started ("Text file busy").
#include "platform/posix/image.h"

#include <errno.h>
#include <signal.h>
#include <string.h>
#include <sys/file.h>
#include <unistd.h>

#include "platform/hosted/imagereplacement.h"
#include "platform/hosted/imagesteps.h"
#include "platform/hosted/leftovernames.h"
#include "platform/pc/host.h"
#include "platform/posix/descriptorpath.h"
#include "platform/posix/dosresult.h"
#include "platform/posix/imageaccess.h"
#include "platform/posix/runningimage.h"
#include "platform/posix/syscalls.h"
#include "platform/testing/hooks.h"

namespace {

// renameat2's flag that swaps two names; the C library may not name it.
constexpr unsigned kRenameExchange = 2;

// One replacement: the copy, open for writing until it is complete, then for
// reading only; and where it has a name, that name.
struct Replacement {
    int fd;
    int readFd;
    bool named;
    bool unnamedCopy;       // made without a name (O_TMPFILE); else created under it
    bool kernelCopyLacking; // the file systems cannot copy inside the kernel
    char name[kLeftoverNameMax + 1];
};

// The directory's path and the copy's, kept for a report, one right after the
// other in one store, so that short ones share the page they touch.
char PathStore[2 * PATH_MAX];
char* const DirectoryPath = PathStore;
char* TemporaryPath = PathStore + PATH_MAX;

void NamePaths(const Replacement& r) {
    size_t length = Image.nameAt > 1 ? Image.nameAt - 1 : 1;
    memcpy(DirectoryPath, Image.path, length);
    DirectoryPath[length] = 0;
    TemporaryPath = DirectoryPath + length + 1;
    size_t wanted = Image.nameAt + strlen(r.name);
    if (wanted >= PATH_MAX) {
        TemporaryPath[0] = 0;
        return;
    }
    memcpy(TemporaryPath, Image.path, Image.nameAt);
    memcpy(TemporaryPath + Image.nameAt, r.name, strlen(r.name) + 1);
}

bool SameFile(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Whether the directory entry `name` holds the file of fd (not a link to it).
bool NameHolds(const char* name, int fd) {
    struct stat named, open;
    return SysFstatat(Image.directory, name, &named, AT_SYMLINK_NOFOLLOW) == 0 &&
           SysFstat(fd, &open) == 0 && SameFile(named, open);
}

bool NameHoldsImage(const char* name) {
    struct stat named;
    return SysFstatat(Image.directory, name, &named, AT_SYMLINK_NOFOLLOW) == 0 &&
           named.st_dev == Image.device && named.st_ino == Image.inode;
}

// The mode a copy is made with, before it is given the image's.
constexpr mode_t kCopyMode = 0600;

// Says to every other run that this run holds the file. Where the file system
// keeps no locks there is nothing to hold; false only where another run holds
// the file exclusively (it is tidying it away).
bool HoldShared(int fd) {
    return SysFlock(fd, LOCK_SH | LOCK_NB) == 0 || errno != EWOULDBLOCK;
}

enum class Claim : uint8_t { kClaimed, kHeld, kUnclaimed };

// Whether a live run holds the file: an exclusive lock is had only where none
// does, and while it is held no other run that tidies takes the same file.
// Where whole-file locks are record locks underneath (NFS), a reader cannot
// lock exclusively: there it is asked whether anyone holds one.
Claim ClaimFile(int fd) {
    if (SysFlock(fd, LOCK_EX | LOCK_NB) == 0)
        return Claim::kClaimed;
    if (errno == EWOULDBLOCK)
        return Claim::kHeld;
    struct flock probe = {};
    probe.l_type = F_WRLCK;
    probe.l_whence = SEEK_SET;
    if (SysFcntlLock(fd, F_OFD_GETLK, &probe) == 0 && probe.l_type != F_UNLCK)
        return Claim::kHeld;
    return Claim::kUnclaimed;
}

uint16_t Fail(ImageFailure reason, const char* path, uint16_t result) {
    SetImageFailure(reason, path);
    return result;
}

ImageFailure WriteFailure(int error) {
    if (error == EDQUOT)
        return ImageFailure::kQuotaFull;
    return error == EFBIG ? ImageFailure::kSizeLimit : ImageFailure::kDiskFull;
}

// A refusal is the folder's only where this process may not write it: a
// sandbox refuses calls in a folder that may be written.
bool FolderNotWritable(int error) {
    if (error == EROFS)
        return true;
    return (error == EACCES || error == EPERM) &&
           SysFaccessat(Image.directory, ".", W_OK | X_OK, AT_EACCESS) != 0;
}

// The failed call's error in the plainest true words: a full disk, a quota, a
// size limit, a folder not writable, or else the call and the system's reason.
uint16_t FailOnCall(const char* call, int error, Transfer direction = Transfer::kNone) {
    uint16_t result = DosResultFromErrno(error, direction);
    if (error == ENOSPC || error == EDQUOT || error == EFBIG)
        return Fail(WriteFailure(error), Image.path, result);
    if (FolderNotWritable(error))
        return Fail(ImageFailure::kFolderReadOnly, Image.path, result);
    SetImageCallFailure(ImageFailure::kCallFailed, call, error, Image.path);
    return result;
}

// Errors by which a call says only that it is not to be had here: not made
// (ENOSYS), not for these files or this file system (EXDEV, EINVAL,
// EOPNOTSUPP), or refused by a sandbox, which a seccomp filter answers with
// EPERM (or EACCES). Another way to the same end is then taken.
bool NotHere(int error) {
    return error == ENOSYS || error == EXDEV || error == EINVAL || error == EOPNOTSUPP ||
           error == EPERM || error == EACCES;
}

// size bytes of fd from offset into block; false where it ends early or fails.
bool ReadExactly(int fd, uint8_t* block, size_t size, off_t offset) {
    size_t total = 0;
    while (total < size) {
        ssize_t n = SysPread(fd, block + total, size - total, offset + static_cast<off_t>(total));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        total += static_cast<size_t>(n);
    }
    return true;
}

// A name for the unnamed copy: by its descriptor, which the kernel allows
// the process that opened it (since Linux 6.10; before, only with
// CAP_DAC_READ_SEARCH), else through /proc, which resolves a path more. The
// image was found through /proc (ownimage.cpp), so wherever there is a copy
// to name, /proc is there.
int LinkUnnamedCopy(const Replacement& r) {
    int fd = r.readFd >= 0 ? r.readFd : r.fd;
    int made = SysLinkat(fd, "", Image.directory, r.name, AT_EMPTY_PATH);
    if (made == 0 || errno == EEXIST)
        return made;
    char link[32];
    FormatDescriptorPath(link, fd);
    return SysLinkat(AT_FDCWD, link, Image.directory, r.name, AT_SYMLINK_FOLLOW);
}

// One block of the image from offset, at most size bytes; the image changed
// size under us where it ends early: nothing consistent to patch.
uint16_t ReadImageBlock(off_t offset, uint8_t* block, size_t size) {
    size_t total = 0;
    while (total < size) {
        ssize_t n =
            SysPread(Image.fd, block + total, size - total, offset + static_cast<off_t>(total));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return FailOnCall("pread", errno, Transfer::kRead);
        if (n == 0)
            return Fail(ImageFailure::kReplaced, Image.path, kDosReadFault);
        total += static_cast<size_t>(n);
    }
    return 0;
}

uint16_t NoRoom(int error) {
    SetImageFailure(WriteFailure(error), Image.path);
    return kShortWrite;
}

// No one can start a file that is open for writing: from here the copy is
// held open for reading only, still held against every other run.
uint16_t KeepReadOnly(Replacement* r) {
    char link[32];
    FormatDescriptorPath(link, r->fd);
    r->readFd = SysOpen(link, O_RDONLY | O_CLOEXEC, 0);
    if (r->readFd < 0)
        return FailOnCall("open", errno);
    // Both descriptions hold it shared, so the copy is held throughout.
    HoldShared(r->readFd);
    SysClose(r->fd);
    r->fd = -1;
    return 0;
}

// One replacement at a time: its copy, and what the image's status was.
Replacement Copy;
struct stat ImageStatus;
// The leftover the tidying looks at, open for reading only.
int LeftoverFd = -1;

} // namespace

uint16_t ImageStepFail(ImageFailure reason, bool atCopysName, uint16_t result) {
    return Fail(reason, atCopysName ? TemporaryPath : Image.path, result);
}

uint16_t ImageStepBegin(uint64_t* size) {
    uint16_t result;
    if (CountFileOperation("image-read", Image.path, &result))
        return Fail(ImageFailure::kRefused, Image.path, result);
    if (SysFstat(Image.fd, &ImageStatus) != 0)
        return FailOnCall("fstat", errno);
    if (ImageStatus.st_size < 0)
        return Fail(ImageFailure::kRefused, Image.path, kDosAccessDenied);
    *size = static_cast<uint64_t>(ImageStatus.st_size);
    Copy = Replacement{-1, -1, false, false, false, {}};
    MakeCopyName(ImageName(), strlen(ImageName()), Copy.name);
    NamePaths(Copy);
    return 0;
}

// The one name a run gives its copy, and so the old image it swaps out. The
// file is opened for reading only and never through a link.
bool ImageStepNextLeftover(bool first, LeftoverFile* file) {
    *file = LeftoverFile{};
    file->copysName = true;
    if (!first)
        return false;
    struct stat named, open;
    if (SysFstatat(Image.directory, Copy.name, &named, AT_SYMLINK_NOFOLLOW) != 0)
        return errno != ENOENT;
    if (!S_ISREG(named.st_mode))
        return true;
    LeftoverFd = SysOpenat(Image.directory, Copy.name,
                           O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0);
    if (LeftoverFd < 0)
        return errno != ENOENT;
    // Where the name changed hands meanwhile, it is looked at again.
    if (SysFstat(LeftoverFd, &open) != 0 || !S_ISREG(open.st_mode) || !SameFile(named, open))
        return true;
    file->regular = true;
    file->held = ClaimFile(LeftoverFd) == Claim::kHeld;
    file->isImage = open.st_dev == Image.device && open.st_ino == Image.inode;
    mode_t mode = open.st_mode & 07777;
    file->runsKind = (open.st_uid == ImageStatus.st_uid || open.st_uid == geteuid()) &&
                     (mode == kCopyMode || mode == (ImageStatus.st_mode & 07777));
    file->size = static_cast<uint64_t>(open.st_size);
    return true;
}

bool ImageStepReadLeftover(uint64_t offset, void* buffer, uint32_t size) {
    return LeftoverFd >= 0 &&
           ReadExactly(LeftoverFd, static_cast<uint8_t*>(buffer), size, static_cast<off_t>(offset));
}

bool ImageStepReadImage(uint64_t offset, void* buffer, uint32_t size) {
    return ReadExactly(Image.fd, static_cast<uint8_t*>(buffer), size, static_cast<off_t>(offset));
}

// Only this run holds the file now (ClaimFile), so only it removes the name,
// and only while the name still holds that file.
void ImageStepRemoveLeftover() {
    if (LeftoverFd >= 0 && NameHolds(Copy.name, LeftoverFd))
        SysUnlinkat(Image.directory, Copy.name, 0);
}

void ImageStepCloseLeftover() {
    if (LeftoverFd >= 0)
        SysClose(LeftoverFd);
    LeftoverFd = -1;
}

// The copy is made without a name, so that a run killed while it writes
// leaves nothing at all. Where the file system makes no file without a name
// (kernels before 3.11, NFS, CIFS, most FUSE ones, vfat), or a sandbox refuses
// O_TMPFILE, the copy is made under its name at once, held at once, and holds
// the name while it is written. (A run killed in the instant between the
// create and the hold leaves an empty file of a copy's mode, which a later run
// removes.) Any other error of the unnamed copy the named one meets as well,
// and reports.
uint16_t ImageStepCreateCopy(int attempt) {
    uint16_t result;
    if (attempt == 0) {
        if (CountFileOperation("image-create", DirectoryPath, &result))
            return Fail(ImageFailure::kRefused, Image.path, result);
        Copy.fd = SysOpenat(Image.directory, ".", O_TMPFILE | O_RDWR | O_CLOEXEC, kCopyMode);
        if (Copy.fd >= 0) {
            Copy.unnamedCopy = true;
            HoldShared(Copy.fd);
            return 0;
        }
    }
    int fd = SysOpenat(Image.directory, Copy.name,
                       O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, kCopyMode);
    if (fd < 0)
        return errno == EEXIST ? kImageNameTaken : FailOnCall("openat", errno);
    // A run that tidied it away in the instant before it was held (it was
    // empty and no one's) leaves the name free again.
    if (!HoldShared(fd) || !NameHolds(Copy.name, fd)) {
        SysClose(fd);
        return kImageNameTaken;
    }
    Copy.fd = fd;
    Copy.named = true;
    return 0;
}

uint16_t ImageStepBeginWriting() {
    uint16_t result;
    if (CountFileOperation("image-write", Image.path, &result))
        return Fail(ImageFailure::kRefused, Image.path, result);
    return 0;
}

// By the kernel, which touches none of this process's memory. The plan copies
// through memory where the kernel cannot: kernels before 4.5 have no
// copy_file_range, file systems such as NFS before 4.2, CIFS and some FUSE
// ones refuse it or copy nothing (reading then tells whether the image has
// really ended), and seccomp profiles older than the call refuse it with EPERM.
uint16_t ImageStepCopyInSystem(uint64_t offset, uint64_t end, uint64_t* moved) {
    *moved = 0;
    if (Copy.kernelCopyLacking)
        return 0;
    off_t from = static_cast<off_t>(offset);
    for (;;) {
        ssize_t n =
            SysCopyFileRange(Image.fd, &from, Copy.fd, nullptr, static_cast<size_t>(end - offset));
        if (n < 0 && errno == EINTR)
            continue;
        if (n > 0) {
            *moved = static_cast<uint64_t>(n);
            return 0;
        }
        if (n == 0 || NotHere(errno)) {
            Copy.kernelCopyLacking = true;
            return 0;
        }
        if (errno == ENOSPC || errno == EDQUOT || errno == EFBIG)
            return NoRoom(errno);
        return FailOnCall("copy_file_range", errno, Transfer::kWrite);
    }
}

uint16_t ImageStepReadForCopy(uint64_t offset, void* buffer, uint32_t size) {
    return ReadImageBlock(static_cast<off_t>(offset), static_cast<uint8_t*>(buffer), size);
}

uint16_t ImageStepWriteCopy(const void* bytes, uint32_t count) {
    uint32_t done = 0;
    if (HostWrite(HostFile{Copy.fd}, bytes, count, &done) != 0)
        return FailOnCall("write", errno, Transfer::kWrite);
    return done < count ? NoRoom(errno) : 0;
}

uint16_t ImageStepCopyTraits() {
    return CopyImageAccess(Image.fd, Copy.fd, ImageStatus);
}

uint16_t ImageStepSyncCopy() {
    uint16_t result;
    if (CountFileOperation("image-sync", Image.path, &result))
        return Fail(ImageFailure::kRefused, Image.path, result);
    if (SysFsync(Copy.fd) != 0)
        return FailOnCall("fsync", errno, Transfer::kWrite);
    return KeepReadOnly(&Copy);
}

uint16_t ImageStepNameCopy(int attempt) {
    uint16_t result;
    if (attempt == 0 && CountFileOperation("image-link", TemporaryPath, &result))
        return Fail(ImageFailure::kRefused, Image.path, result);
    if (Copy.named)
        return 0;
    if (LinkUnnamedCopy(Copy) != 0)
        return errno == EEXIST ? kImageNameTaken : FailOnCall("linkat", errno);
    Copy.named = true;
    return 0;
}

// The copy takes the image's place only where that place still holds the
// image: the names are swapped and what came out is checked, so that a file
// put there meanwhile goes back where it was. Only where the file system
// cannot swap names (kernels before 3.15, NFS, CIFS, most FUSE ones) or a
// seccomp profile older than renameat2 refuses it is the copy renamed over the
// image, right after the check: the one way those have.
uint16_t ImageStepSwap() {
    Replacement* r = &Copy;
    uint16_t result;
    if (CountFileOperation("image-rename", Image.path, &result))
        return Fail(ImageFailure::kRefused, Image.path, result);
    if (!NameHoldsImage(ImageName()))
        return Fail(ImageFailure::kReplaced, Image.path, kDosAccessDenied);
    // Once swapped out of its place the old image is still this run's: its
    // hold tells every other run so, also where no one runs it.
    HoldShared(Image.fd);
    if (SysRenameat2(Image.directory, r->name, Image.directory, ImageName(), kRenameExchange) !=
        0) {
        if (!NotHere(errno))
            return FailOnCall("renameat2", errno);
        if (SysRenameat(Image.directory, r->name, Image.directory, ImageName()) != 0)
            return FailOnCall("renameat", errno);
        r->named = false;
        return 0;
    }
    if (!NameHoldsImage(r->name)) {
        SysRenameat2(Image.directory, r->name, Image.directory, ImageName(), kRenameExchange);
        return Fail(ImageFailure::kReplaced, Image.path, kDosAccessDenied);
    }
    // The old image, which this run still holds, or runs.
    SysUnlinkat(Image.directory, r->name, 0);
    r->named = false;
    return 0;
}

void ImageStepDiscardCopy() {
    Replacement* r = &Copy;
    int fd = r->readFd >= 0 ? r->readFd : r->fd;
    if (r->named && fd >= 0 && NameHolds(r->name, fd))
        SysUnlinkat(Image.directory, r->name, 0);
    if (r->fd >= 0)
        SysClose(r->fd);
    if (r->readFd >= 0)
        SysClose(r->readFd);
    r->fd = r->readFd = -1;
}

// From here the copy is the running image, and the handle reads it.
void ImageStepTakeCopy(uint32_t position, const uint8_t* bytes, uint32_t count) {
    struct stat now;
    if (SysFstat(Copy.readFd, &now) == 0) {
        Image.device = now.st_dev;
        Image.inode = now.st_ino;
    }
    SysClose(Image.fd);
    Image.fd = Copy.readFd;
    Copy.readFd = -1;
    for (uint32_t i = 0; i < count; i++)
        if (position + i < Image.headLength)
            Image.head[position + i] = bytes[i];
}

// The new image is in its place: what fails here leaves it there, and says so.
uint16_t ImageStepSyncFolder() {
    uint16_t result;
    if (CountFileOperation("image-syncdir", DirectoryPath, &result))
        return Fail(ImageFailure::kStoredNotDurable, Image.path, result);
    // A directory opened only as a place, or one that cannot be synced, has
    // nothing more to make durable.
    if (SysFsync(Image.directory) == 0 || errno == EINVAL || errno == EBADF)
        return 0;
    int error = errno;
    SetImageCallFailure(ImageFailure::kStoredNotDurable, "fsync", error, Image.path);
    return DosResultFromErrno(error, Transfer::kWrite);
}

namespace {

uint16_t ReplaceImage(uint32_t position, const uint8_t* bytes, uint32_t count, uint32_t* done) {
    *done = 0;
    if (!Image.known)
        return Fail(ImageFailure::kNotIdentified, Image.path, kDosAccessDenied);
    ClearImageFailure();
    return ReplaceImageByPlan(position, bytes, count, done);
}

} // namespace

ImageBreakReporter BreakReporter = nullptr;

void SetImageBreakReporter(ImageBreakReporter reporter) {
    BreakReporter = reporter;
}

// A break or termination while the copy exists would leave it behind: they wait
// until the image is whole again, old or new. One that came meanwhile then
// ends the run as always, but not before the run has said what it did: the
// line is written, and its position stored or not.
uint16_t HostReplaceImage(uint32_t position, const uint8_t* bytes, uint32_t count, uint32_t* done) {
    sigset_t held, before, pending;
    sigemptyset(&held);
    static const int kHeld[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};
    for (int s : kHeld)
        sigaddset(&held, s);
    sigprocmask(SIG_BLOCK, &held, &before);
    uint16_t result = ReplaceImage(position, bytes, count, done);
    bool broken = false;
    if (sigpending(&pending) == 0)
        for (int s : kHeld)
            broken = broken || (sigismember(&pending, s) == 1 && sigismember(&before, s) == 0);
    if (broken && BreakReporter != nullptr)
        BreakReporter((result == 0 && *done == count) ||
                          ImageFailureLeavesIndexStored(HostImageFailureReason()),
                      Image.path);
    sigprocmask(SIG_SETMASK, &before, nullptr);
    return result;
}
