#include "platform/posix/image.h"

#include <errno.h>
#include <limits.h>
#include <signal.h>
#include <stdlib.h>
#include <string.h>

#include "platform/posix/dosresult.h"
#include "platform/posix/faults.h"
#include "platform/posix/syscalls.h"

static char ImagePath[PATH_MAX];
static bool HaveImage = false;
static dev_t ImageDevice;
static ino_t ImageInode;

void SetRunningImage(const char* path) {
    HaveImage = false;
    ImagePath[0] = 0;
    char resolved[PATH_MAX];
    struct stat st;
    if (realpath(path, resolved) == nullptr || stat(resolved, &st) != 0)
        return;
    memcpy(ImagePath, resolved, sizeof ImagePath);
    ImageDevice = st.st_dev;
    ImageInode = st.st_ino;
    HaveImage = true;
}

void ForgetRunningImage() {
    HaveImage = false;
    ImagePath[0] = 0;
}

const char* RunningImagePath() {
    return ImagePath;
}

bool IsRunningImage(const struct stat& st) {
    return HaveImage && st.st_dev == ImageDevice && st.st_ino == ImageInode;
}

bool IsAtRunningImagePath(const char* path) {
    char resolved[PATH_MAX];
    return HaveImage && realpath(path, resolved) != nullptr && strcmp(ImagePath, resolved) == 0;
}

namespace {

// One replacement: the temporary file beside the image until it is renamed.
struct Replacement {
    char directory[PATH_MAX];
    char temporary[PATH_MAX]; // empty until it exists
    int fd = -1;
    bool renamed = false;
};

constexpr char kTemporaryName[] = "/.~image-XXXXXX";

// The image is copied through this block, the patched bytes changed on the way.
constexpr size_t kCopyBlockSize = 65536;
uint8_t CopyBlock[kCopyBlockSize];

void Discard(Replacement* r) {
    if (r->fd >= 0)
        SysClose(r->fd);
    r->fd = -1;
    if (r->temporary[0] != 0 && !r->renamed)
        SysUnlink(r->temporary);
}

uint16_t CreateBeside(Replacement* r) {
    uint16_t result;
    if (CountFileOperation("image-create", r->directory, &result))
        return result;
    size_t length = strlen(r->directory);
    if (length + sizeof kTemporaryName > sizeof r->temporary)
        return kDosPathNotFound;
    char templ[sizeof r->temporary];
    memcpy(templ, r->directory, length);
    memcpy(templ + length, kTemporaryName, sizeof kTemporaryName);
    int fd = SysMkostemp(templ, O_CLOEXEC);
    if (fd < 0)
        return DosResultFromErrno(errno);
    memcpy(r->temporary, templ, sizeof templ);
    r->fd = fd;
    return 0;
}

// One block of the image from offset, at most size bytes; the image changed
// size under us where it ends early: nothing consistent to patch.
uint16_t ReadImageBlock(int fd, off_t offset, size_t size) {
    size_t total = 0;
    while (total < size) {
        ssize_t n =
            SysPread(fd, CopyBlock + total, size - total, offset + static_cast<off_t>(total));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return DosResultFromErrno(errno, Transfer::kRead);
        if (n == 0)
            return kDosReadFault;
        total += static_cast<size_t>(n);
    }
    return 0;
}

// A full disk gives *shortWrite and result 0: to DOS, a write that moved fewer bytes.
uint16_t WriteBlock(Replacement* r, size_t size, bool* shortWrite) {
    size_t total = 0;
    while (total < size) {
        ssize_t n = SysWrite(r->fd, CopyBlock + total, size - total);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && errno != ENOSPC && errno != EDQUOT && errno != EFBIG)
            return DosResultFromErrno(errno, Transfer::kWrite);
        if (n <= 0) {
            *shortWrite = true;
            return 0;
        }
        total += static_cast<size_t>(n);
    }
    return 0;
}

// The image's size bytes from fd into the replacement, count bytes at position
// taken from bytes instead.
uint16_t CopyPatched(int fd, off_t size, Replacement* r, uint32_t position, const uint8_t* bytes,
                     uint16_t count, bool* shortWrite) {
    uint16_t result;
    if (CountFileOperation("image-write", r->temporary, &result))
        return result;
    uint64_t end = static_cast<uint64_t>(position) + count;
    for (off_t offset = 0; offset < size && !*shortWrite;) {
        size_t block = size - offset < static_cast<off_t>(kCopyBlockSize)
                           ? static_cast<size_t>(size - offset)
                           : kCopyBlockSize;
        result = ReadImageBlock(fd, offset, block);
        if (result != 0)
            return result;
        uint64_t from = static_cast<uint64_t>(offset);
        uint64_t to = from + block;
        if (position < to && end > from) {
            uint64_t first = position > from ? position : from;
            uint64_t last = end < to ? end : to;
            memcpy(CopyBlock + (first - from), bytes + (first - position), last - first);
        }
        result = WriteBlock(r, block, shortWrite);
        if (result != 0)
            return result;
        offset += static_cast<off_t>(block);
    }
    return 0;
}

uint16_t CopyOwnerAndMode(Replacement* r, const struct stat& st) {
    uint16_t result;
    // The owner first: a change of owner clears the set-user-ID bits the mode restores.
    if (CountFileOperation("image-chown", r->temporary, &result))
        return result;
    if (SysFchown(r->fd, st.st_uid, st.st_gid) != 0 && geteuid() == 0)
        return DosResultFromErrno(errno);
    if (CountFileOperation("image-chmod", r->temporary, &result))
        return result;
    if (SysFchmod(r->fd, st.st_mode & 07777) != 0)
        return DosResultFromErrno(errno);
    return 0;
}

uint16_t SyncFile(Replacement* r) {
    uint16_t result;
    if (CountFileOperation("image-sync", r->temporary, &result))
        return result;
    if (SysFsync(r->fd) != 0)
        return DosResultFromErrno(errno, Transfer::kWrite);
    return 0;
}

// No one can start a file that is open for writing: the copy goes into place
// with only a read-only descriptor left on it.
uint16_t KeepReadOnly(Replacement* r) {
    int fd = SysOpen(r->temporary, O_RDONLY | O_CLOEXEC, 0);
    if (fd < 0)
        return DosResultFromErrno(errno);
    SysClose(r->fd);
    r->fd = fd;
    return 0;
}

uint16_t RenameOverImage(Replacement* r) {
    uint16_t result;
    if (CountFileOperation("image-rename", ImagePath, &result))
        return result;
    if (SysRename(r->temporary, ImagePath) != 0)
        return DosResultFromErrno(errno);
    r->renamed = true;
    return 0;
}

uint16_t SyncDirectory(Replacement* r) {
    uint16_t result;
    if (CountFileOperation("image-syncdir", r->directory, &result))
        return result;
    int fd = SysOpen(r->directory, O_RDONLY | O_DIRECTORY | O_CLOEXEC, 0);
    if (fd < 0)
        return DosResultFromErrno(errno);
    result = 0;
    // A file system that cannot sync a directory has nothing more to make durable.
    if (SysFsync(fd) != 0 && errno != EINVAL)
        result = DosResultFromErrno(errno, Transfer::kWrite);
    SysClose(fd);
    return result;
}

} // namespace

// A break or termination while the copy exists would leave it behind: they wait
// until the image is whole again, old or new, and then end the run as always.
class HoldSignals {
  public:
    HoldSignals() {
        sigset_t held;
        sigemptyset(&held);
        static const int kHeld[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};
        for (int s : kHeld)
            sigaddset(&held, s);
        sigprocmask(SIG_BLOCK, &held, &before_);
    }
    ~HoldSignals() {
        sigprocmask(SIG_SETMASK, &before_, nullptr);
    }

  private:
    sigset_t before_;
};

static uint16_t ReplaceImage(int* fd, uint32_t position, const uint8_t* bytes, uint16_t count,
                             uint16_t* done);

uint16_t ReplaceImageBytes(int* fd, uint32_t position, const uint8_t* bytes, uint16_t count,
                           uint16_t* done) {
    HoldSignals held;
    return ReplaceImage(fd, position, bytes, count, done);
}

static uint16_t ReplaceImage(int* fd, uint32_t position, const uint8_t* bytes, uint16_t count,
                             uint16_t* done) {
    *done = 0;
    if (!HaveImage)
        return kDosAccessDenied;
    struct stat st;
    if (SysFstat(*fd, &st) != 0)
        return DosResultFromErrno(errno);
    uint16_t result;
    if (CountFileOperation("image-read", ImagePath, &result))
        return result;
    // Only bytes of the image are rewritten; it never grows.
    uint64_t end = static_cast<uint64_t>(position) + count;
    if (st.st_size < 0 || end > static_cast<uint64_t>(st.st_size))
        return kDosAccessDenied;

    Replacement r;
    r.temporary[0] = 0;
    size_t slash = static_cast<size_t>(strrchr(ImagePath, '/') - ImagePath);
    size_t length = slash == 0 ? 1 : slash;
    memcpy(r.directory, ImagePath, length);
    r.directory[length] = 0;
    bool shortWrite = false;
    result = CreateBeside(&r);
    if (result == 0)
        result = CopyPatched(*fd, st.st_size, &r, position, bytes, count, &shortWrite);
    if (result == 0 && !shortWrite)
        result = CopyOwnerAndMode(&r, st);
    if (result == 0 && !shortWrite)
        result = SyncFile(&r);
    if (result == 0 && !shortWrite)
        result = KeepReadOnly(&r);
    if (result == 0 && !shortWrite)
        result = RenameOverImage(&r);
    if (!r.renamed) {
        Discard(&r);
        return result;
    }
    // From here the new image is in place; the handle reads it from now on.
    struct stat now;
    if (SysFstat(r.fd, &now) == 0) {
        ImageDevice = now.st_dev;
        ImageInode = now.st_ino;
    }
    SysClose(*fd);
    *fd = r.fd;
    SysLseek(*fd, static_cast<off_t>(end), SEEK_SET);
    *done = count;
    return SyncDirectory(&r);
}
