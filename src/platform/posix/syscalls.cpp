#include "platform/posix/syscalls.h"

#include <errno.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/syscall.h>
#include <sys/xattr.h>

static int PosixOpen(const char* path, int flags, mode_t mode) {
#if defined(__GLIBC__)
    return open(path, flags, mode);
#else
    // musl's open follows O_CLOEXEC with an fcntl for kernels before 2.6.23,
    // which ignored the flag: a system call for nothing on every open.
    return static_cast<int>(syscall(SYS_openat, AT_FDCWD, path, flags, mode));
#endif
}

static int PosixFcntlLock(int fd, int command, struct flock* lock) {
    return fcntl(fd, command, lock);
}

static int PosixFcntlFlags(int fd, int command, int flags) {
    return fcntl(fd, command, flags);
}

static int PosixOpenat(int dirfd, const char* path, int flags, mode_t mode) {
    return openat(dirfd, path, flags, mode);
}

static int PosixRenameat2(int fromDir, const char* from, int toDir, const char* to,
                          unsigned flags) {
    return static_cast<int>(syscall(SYS_renameat2, fromDir, from, toDir, to, flags));
}

// Through syscall(2): not every C library has a wrapper for it.
static ssize_t PosixCopyFileRange(int from, off_t* fromOffset, int to, off_t* toOffset,
                                  size_t count) {
    return syscall(SYS_copy_file_range, from, fromOffset, to, toOffset, count, 0u);
}

// Through syscall(2): a C library's setfsuid may be missing, and its capget
// needs headers that not every one ships.
static int PosixSetfsuid(uid_t uid) {
    return static_cast<int>(syscall(SYS_setfsuid, uid));
}

static int PosixSetfsgid(gid_t gid) {
    return static_cast<int>(syscall(SYS_setfsgid, gid));
}

static int PosixCapget(SysCapHeader* header, SysCapData* data) {
    return static_cast<int>(syscall(SYS_capget, header, data));
}

static int PosixCapset(SysCapHeader* header, const SysCapData* data) {
    return static_cast<int>(syscall(SYS_capset, header, data));
}

// The system call itself, as the C library's getcwd makes it into a buffer
// given: that function also serves a call without one, which allocates, and so
// would link in a whole allocator for a path made once, for a report.
static char* PosixGetcwd(char* buffer, size_t size) {
    long length = syscall(SYS_getcwd, buffer, size);
    if (length < 0)
        return nullptr;
    if (length == 0 || buffer[0] != '/') {
        errno = ENOENT;
        return nullptr;
    }
    return buffer;
}

// A directory is read through the system calls into one stream of the
// program's own: the C library's opens allocate theirs, which would link in a
// whole allocator for the one directory a name search reads at a time.
namespace {
struct DirectoryStream {
    int fd;
    bool open;
    int position, end;
    alignas(struct dirent) char buffer[2048];
} Directory;
} // namespace

static DIR* PosixOpendir(const char* path) {
    if (Directory.open) {
        errno = EMFILE;
        return nullptr;
    }
    int fd = static_cast<int>(
        syscall(SYS_openat, AT_FDCWD, path, O_RDONLY | O_DIRECTORY | O_CLOEXEC, 0));
    if (fd < 0)
        return nullptr;
    Directory.fd = fd;
    Directory.open = true;
    Directory.position = Directory.end = 0;
    return reinterpret_cast<DIR*>(&Directory);
}

// The kernel's entries are laid out as the C library's struct dirent on this
// system (x86-64 Linux), so an entry is passed on where it lies.
static struct dirent* PosixReaddir(DIR* dir) {
    DirectoryStream* d = reinterpret_cast<DirectoryStream*>(dir);
    if (d->position >= d->end) {
        long length = syscall(SYS_getdents64, d->fd, d->buffer, sizeof d->buffer);
        if (length <= 0)
            return nullptr;
        d->position = 0;
        d->end = static_cast<int>(length);
    }
    struct dirent* entry = reinterpret_cast<struct dirent*>(d->buffer + d->position);
    d->position += entry->d_reclen;
    return entry;
}

static int PosixClosedir(DIR* dir) {
    DirectoryStream* d = reinterpret_cast<DirectoryStream*>(dir);
    d->open = false;
    return static_cast<int>(syscall(SYS_close, d->fd));
}

// The casts stand in the initialiser itself, so that the compiler lays the
// table out in the program's data: a call to a helper would make it a
// constructor that fills the table at every start.
#define ROTLINE_SYSCALL(name, fn)                                                                  \
    { name, reinterpret_cast<SysFn>(fn), reinterpret_cast<SysFn>(fn) }

// In the order of SyscallId; each named as the system's manual names the call.
SyscallEntry Syscalls[kSyscallCount] = {
    ROTLINE_SYSCALL("open", PosixOpen),
    ROTLINE_SYSCALL("close", close),
    ROTLINE_SYSCALL("read", read),
    ROTLINE_SYSCALL("write", write),
    ROTLINE_SYSCALL("pread", pread),
    ROTLINE_SYSCALL("lseek", lseek),
    ROTLINE_SYSCALL("fcntl", PosixFcntlLock),
    ROTLINE_SYSCALL("fstat", fstat),
    ROTLINE_SYSCALL("stat", stat),
    ROTLINE_SYSCALL("lstat", lstat),
    ROTLINE_SYSCALL("opendir", PosixOpendir),
    ROTLINE_SYSCALL("readdir", PosixReaddir),
    ROTLINE_SYSCALL("closedir", PosixClosedir),
    ROTLINE_SYSCALL("fchmod", fchmod),
    ROTLINE_SYSCALL("fchown", fchown),
    ROTLINE_SYSCALL("fsync", fsync),
    ROTLINE_SYSCALL("faccessat", faccessat),
    ROTLINE_SYSCALL("fcntl_flags", PosixFcntlFlags),
    ROTLINE_SYSCALL("openat", PosixOpenat),
    ROTLINE_SYSCALL("fstatat", fstatat),
    ROTLINE_SYSCALL("readlink", readlink),
    ROTLINE_SYSCALL("linkat", linkat),
    ROTLINE_SYSCALL("renameat", renameat),
    ROTLINE_SYSCALL("renameat2", PosixRenameat2),
    ROTLINE_SYSCALL("unlinkat", unlinkat),
    ROTLINE_SYSCALL("copy_file_range", PosixCopyFileRange),
    ROTLINE_SYSCALL("fdatasync", fdatasync),
    ROTLINE_SYSCALL("flistxattr", flistxattr),
    ROTLINE_SYSCALL("fgetxattr", fgetxattr),
    ROTLINE_SYSCALL("fsetxattr", fsetxattr),
    ROTLINE_SYSCALL("fremovexattr", fremovexattr),
    ROTLINE_SYSCALL("getuid", getuid),
    ROTLINE_SYSCALL("getgid", getgid),
    ROTLINE_SYSCALL("setfsuid", PosixSetfsuid),
    ROTLINE_SYSCALL("setfsgid", PosixSetfsgid),
    ROTLINE_SYSCALL("capget", PosixCapget),
    ROTLINE_SYSCALL("capset", PosixCapset),
    ROTLINE_SYSCALL("getcwd", PosixGetcwd),
    ROTLINE_SYSCALL("flock", flock),
};
static_assert(sizeof Syscalls / sizeof Syscalls[0] == kSyscallCount);
