#include "platform/posix/image.h"

#include <errno.h>
#include <limits.h>
#include <signal.h>
#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

#include "platform/posix/dosresult.h"
#include "platform/posix/faults.h"
#include "platform/posix/syscalls.h"

static std::string ImagePath;
static bool HaveImage = false;
static dev_t ImageDevice;
static ino_t ImageInode;

void SetRunningImage(const char* path) {
    HaveImage = false;
    ImagePath.clear();
    char resolved[PATH_MAX];
    struct stat st;
    if (realpath(path, resolved) == nullptr || stat(resolved, &st) != 0)
        return;
    ImagePath = resolved;
    ImageDevice = st.st_dev;
    ImageInode = st.st_ino;
    HaveImage = true;
}

void ForgetRunningImage() {
    HaveImage = false;
    ImagePath.clear();
}

const char* RunningImagePath() {
    return ImagePath.c_str();
}

bool IsRunningImage(const struct stat& st) {
    return HaveImage && st.st_dev == ImageDevice && st.st_ino == ImageInode;
}

bool IsAtRunningImagePath(const char* path) {
    char resolved[PATH_MAX];
    return HaveImage && realpath(path, resolved) != nullptr && ImagePath == resolved;
}

namespace {

// One replacement: the temporary file beside the image until it is renamed.
struct Replacement {
    std::string directory;
    std::string temporary;
    int fd = -1;
    bool renamed = false;
};

void Discard(Replacement* r) {
    if (r->fd >= 0)
        SysClose(r->fd);
    r->fd = -1;
    if (!r->temporary.empty() && !r->renamed)
        SysUnlink(r->temporary.c_str());
}

uint16_t ReadWholeImage(int fd, off_t size, std::vector<uint8_t>* bytes) {
    uint16_t result;
    if (CountFileOperation("image-read", ImagePath.c_str(), &result))
        return result;
    bytes->resize(static_cast<size_t>(size));
    size_t total = 0;
    while (total < bytes->size()) {
        ssize_t n =
            SysPread(fd, bytes->data() + total, bytes->size() - total, static_cast<off_t>(total));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return DosResultFromErrno(errno, Transfer::kRead);
        if (n == 0)
            break;
        total += static_cast<size_t>(n);
    }
    // The image changed size under us: nothing consistent to patch.
    if (total != bytes->size())
        return kDosReadFault;
    return 0;
}

uint16_t CreateBeside(Replacement* r) {
    uint16_t result;
    if (CountFileOperation("image-create", r->directory.c_str(), &result))
        return result;
    std::string templ = r->directory + "/.~image-XXXXXX";
    int fd = SysMkostemp(templ.data(), O_CLOEXEC);
    if (fd < 0)
        return DosResultFromErrno(errno);
    r->temporary = templ;
    r->fd = fd;
    return 0;
}

// A full disk gives *shortWrite and result 0: to DOS, a write that moved fewer bytes.
uint16_t WriteWhole(Replacement* r, const std::vector<uint8_t>& bytes, bool* shortWrite) {
    uint16_t result;
    if (CountFileOperation("image-write", r->temporary.c_str(), &result))
        return result;
    size_t total = 0;
    while (total < bytes.size()) {
        ssize_t n = SysWrite(r->fd, bytes.data() + total, bytes.size() - total);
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

uint16_t CopyOwnerAndMode(Replacement* r, const struct stat& st) {
    uint16_t result;
    // The owner first: a change of owner clears the set-user-ID bits the mode restores.
    if (CountFileOperation("image-chown", r->temporary.c_str(), &result))
        return result;
    if (SysFchown(r->fd, st.st_uid, st.st_gid) != 0 && geteuid() == 0)
        return DosResultFromErrno(errno);
    if (CountFileOperation("image-chmod", r->temporary.c_str(), &result))
        return result;
    if (SysFchmod(r->fd, st.st_mode & 07777) != 0)
        return DosResultFromErrno(errno);
    return 0;
}

uint16_t SyncFile(Replacement* r) {
    uint16_t result;
    if (CountFileOperation("image-sync", r->temporary.c_str(), &result))
        return result;
    if (SysFsync(r->fd) != 0)
        return DosResultFromErrno(errno, Transfer::kWrite);
    return 0;
}

// No one can start a file that is open for writing: the copy goes into place
// with only a read-only descriptor left on it.
uint16_t KeepReadOnly(Replacement* r) {
    int fd = SysOpen(r->temporary.c_str(), O_RDONLY | O_CLOEXEC, 0);
    if (fd < 0)
        return DosResultFromErrno(errno);
    SysClose(r->fd);
    r->fd = fd;
    return 0;
}

uint16_t RenameOverImage(Replacement* r) {
    uint16_t result;
    if (CountFileOperation("image-rename", ImagePath.c_str(), &result))
        return result;
    if (SysRename(r->temporary.c_str(), ImagePath.c_str()) != 0)
        return DosResultFromErrno(errno);
    r->renamed = true;
    return 0;
}

uint16_t SyncDirectory(Replacement* r) {
    uint16_t result;
    if (CountFileOperation("image-syncdir", r->directory.c_str(), &result))
        return result;
    int fd = SysOpen(r->directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC, 0);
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
        for (int s : {SIGINT, SIGTERM, SIGHUP, SIGQUIT})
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
    std::vector<uint8_t> image;
    uint16_t result = ReadWholeImage(*fd, st.st_size, &image);
    if (result != 0)
        return result;
    // Only bytes of the image are rewritten; it never grows.
    uint64_t end = static_cast<uint64_t>(position) + count;
    if (end > image.size())
        return kDosAccessDenied;
    memcpy(image.data() + position, bytes, count);

    Replacement r;
    size_t slash = ImagePath.rfind('/');
    r.directory = slash == 0 ? "/" : ImagePath.substr(0, slash);
    bool shortWrite = false;
    result = CreateBeside(&r);
    if (result == 0)
        result = WriteWhole(&r, image, &shortWrite);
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
