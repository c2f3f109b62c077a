// Finding the running image at start-up, and reading it.
#include <elf.h>
#include <errno.h>
#include <string.h>

#include "platform/hosted/numbers.h"
#include "platform/pc/host.h"
#include "platform/posix/descriptorpath.h"
#include "platform/posix/dosresult.h"
#include "platform/posix/image.h"
#include "platform/posix/linkaddress.h"
#include "platform/posix/runningimage.h"
#include "platform/posix/syscalls.h"
#include "platform/posix/systemprogram.h"
#include "platform/testing/hooks.h"

// Zero at start, as static storage is: its descriptors count only while it is known.
RunningImage Image;

namespace {

void CloseIfOpen(int* fd) {
    if (*fd >= 0)
        SysClose(*fd);
    *fd = -1;
}

bool SameFile(const struct stat& st, dev_t device, ino_t inode) {
    return st.st_dev == device && st.st_ino == inode;
}

bool ReadHead(int fd) {
    size_t total = 0;
    while (total < sizeof Image.head) {
        ssize_t n =
            SysPread(fd, Image.head + total, sizeof Image.head - total, static_cast<off_t>(total));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return false;
        if (n == 0)
            break;
        total += static_cast<size_t>(n);
    }
    Image.headLength = total;
    return true;
}

// Whether the head holds the program header table this process was loaded
// with: then the file is the program itself, not a loader that mapped it.
bool HeadHoldsLoadedHeaders() {
    Elf64_Ehdr header;
    if (Image.headLength < sizeof header)
        return false;
    memcpy(&header, Image.head, sizeof header);
    if (memcmp(header.e_ident, ELFMAG, SELFMAG) != 0 || header.e_ident[EI_CLASS] != ELFCLASS64)
        return false;
    uint16_t count = 0;
    size_t entrySize = 0;
    const void* loaded = LoadedProgramHeaders(&count, &entrySize);
    size_t tableSize = static_cast<size_t>(count) * entrySize;
    return loaded != nullptr && header.e_phnum == count && header.e_phentsize == entrySize &&
           header.e_phoff <= Image.headLength && tableSize <= Image.headLength - header.e_phoff &&
           memcmp(Image.head + header.e_phoff, loaded, tableSize) == 0;
}

// Keeps path for reports; where it does not fit, none.
void RememberPath(const char* path, size_t length) {
    if (length >= sizeof Image.path)
        length = 0;
    memmove(Image.path, path, length);
    Image.path[length] = 0;
    Image.nameAt = length;
}

int OpenDirectoryOf(const char* path, size_t nameAt) {
    char directory[PATH_MAX];
    size_t length = nameAt > 1 ? nameAt - 1 : 1;
    memcpy(directory, path, length);
    directory[length] = 0;
    int fd = SysOpen(directory, O_RDONLY | O_DIRECTORY | O_CLOEXEC, 0);
    // A directory that may be searched and written but not listed still takes the new image.
    if (fd < 0 && errno == EACCES)
        fd = SysOpen(directory, O_PATH | O_DIRECTORY | O_CLOEXEC, 0);
    return fd;
}

// fd is the file this process was started from, path an absolute name found
// for it: it becomes the running image where the name's directory entry holds
// that very file (not a link to it). Takes fd over either way.
bool TakeImage(int fd, const char* path, size_t length) {
    RememberPath(path, length);
    struct stat st, named;
    const char* slash = strrchr(Image.path, '/');
    if (Image.path[0] != '/' || slash[1] == 0 || SysFstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        SysClose(fd);
        return false;
    }
    Image.nameAt = static_cast<size_t>(slash - Image.path) + 1;
    int directory = OpenDirectoryOf(Image.path, Image.nameAt);
    if (directory < 0 || SysFstatat(directory, ImageName(), &named, AT_SYMLINK_NOFOLLOW) != 0 ||
        !SameFile(named, st.st_dev, st.st_ino)) {
        CloseIfOpen(&directory);
        SysClose(fd);
        return false;
    }
    Image.fd = fd;
    Image.directory = directory;
    Image.device = st.st_dev;
    Image.inode = st.st_ino;
    Image.known = true;
    return true;
}

// The name of an open file as the kernel holds it.
bool NameOfOpenFile(const char* link, char* path, size_t* length) {
    ssize_t n = SysReadlink(link, path, PATH_MAX);
    if (n <= 0 || n >= PATH_MAX)
        return false;
    path[n] = 0;
    *length = static_cast<size_t>(n);
    return true;
}

} // namespace

void ForgetRunningImage() {
    if (Image.known) {
        SysClose(Image.fd);
        SysClose(Image.directory);
    }
    Image.known = false;
    Image.path[0] = 0;
    Image.nameAt = 0;
    Image.headLength = 0;
    ClearImageFailure();
}

void IdentifyRunningImage() {
    ForgetRunningImage();
    // Where a dynamic loader was started as the program (ld.so ./rotline), the
    // kernel's executable is the loader, whose headers are not the ones this
    // process runs on: there is no image to write, and the loader is never
    // taken for it. (The loader hands a static program, as the program ships,
    // straight to the kernel, so that one starts as any other run.)
    // The name is read straight into the image's own path, which a page of
    // its own for it alone would only hold on the way there.
    int fd = SysOpen("/proc/self/exe", O_RDONLY | O_CLOEXEC, 0);
    size_t length = 0;
    if (fd >= 0 && ReadHead(fd) && HeadHoldsLoadedHeaders() &&
        NameOfOpenFile("/proc/self/exe", Image.path, &length)) {
        TakeImage(fd, Image.path, length);
    } else {
        Image.path[0] = 0;
        CloseIfOpen(&fd);
    }
    if (!Image.known)
        SetImageFailure(ImageFailure::kNotIdentified, Image.path);
}

bool IdentifyImageFile(const char* path) {
    ForgetRunningImage();
    int fd = SysOpen(path, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0);
    char link[32];
    static char name[PATH_MAX];
    size_t length = 0;
    FormatDescriptorPath(link, fd);
    if (fd >= 0 && ReadHead(fd) && NameOfOpenFile(link, name, &length))
        TakeImage(fd, name, length);
    else
        CloseIfOpen(&fd);
    if (!Image.known)
        SetImageFailure(ImageFailure::kNotIdentified, Image.path);
    return Image.known;
}

bool HostFindOwnImage() {
    const char* testImage = TestImageFile();
    if (testImage != nullptr)
        return IdentifyImageFile(testImage);
    IdentifyRunningImage();
    return Image.known;
}

bool HostIsOwnImage(const HostFileId& id) {
    return Image.known && id.volume == static_cast<uint64_t>(Image.device) && id.fileHigh == 0 &&
           id.fileLow == static_cast<uint64_t>(Image.inode);
}

uint16_t HostCheckImageWritable() {
    if (!Image.known) {
        SetImageFailure(ImageFailure::kNotIdentified, Image.path);
        return kDosAccessDenied;
    }
    ClearImageFailure();
    if (IsSystemProgramPath(Image.path)) {
        SetImageFailure(ImageFailure::kSystemProgram, Image.path);
        return kDosAccessDenied;
    }
    // A file that has taken the image's place (another copy of the program,
    // a new installation, a link) is not this program's to patch.
    struct stat st;
    if (SysFstatat(Image.directory, ImageName(), &st, AT_SYMLINK_NOFOLLOW) != 0 ||
        !SameFile(st, Image.device, Image.inode)) {
        SetImageFailure(ImageFailure::kReplaced, Image.path);
        return kDosAccessDenied;
    }
    // The image is never opened for writing (a running executable cannot be);
    // the write permission is still what decides, as the DOS read-only attribute would.
    uint16_t result = 0;
    if ((st.st_mode & 0222) == 0)
        result = kDosAccessDenied;
    else if (SysFaccessat(Image.directory, ImageName(), W_OK, AT_EACCESS) != 0)
        result = DosResultFromErrno(errno);
    if (result != 0)
        SetImageFailure(ImageFailure::kReadOnly, Image.path);
    return result;
}

uint16_t HostReadImage(uint32_t position, void* buffer, uint32_t count, uint32_t* done) {
    *done = 0;
    if (!Image.known)
        return kDosInvalidHandle;
    uint8_t* p = static_cast<uint8_t*>(buffer);
    uint32_t total = 0;
    if (position < Image.headLength) {
        size_t inHead = Image.headLength - position;
        total = static_cast<uint32_t>(inHead < count ? inHead : count);
        memcpy(p, Image.head + position, total);
    }
    while (total < count) {
        ssize_t n =
            SysPread(Image.fd, p + total, count - total, static_cast<off_t>(position) + total);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            *done = total;
            return DosResultFromErrno(errno, Transfer::kRead);
        }
        if (n == 0)
            break;
        total += static_cast<uint32_t>(n);
    }
    *done = total;
    return 0;
}
