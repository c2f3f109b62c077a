#include "platform/posix/syscalls.h"

#include <stdio.h>
#include <stdlib.h>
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

template <typename F> static SysFn Entry(F f) {
    return reinterpret_cast<SysFn>(f);
}

#define ROTLINE_SYSCALL(id, fn)                                                                    \
    { Entry(fn), Entry(fn) }

// In the order of SyscallId.
SyscallEntry Syscalls[kSyscallCount] = {
    ROTLINE_SYSCALL(kSysOpen, PosixOpen),
    ROTLINE_SYSCALL(kSysClose, close),
    ROTLINE_SYSCALL(kSysRead, read),
    ROTLINE_SYSCALL(kSysWrite, write),
    ROTLINE_SYSCALL(kSysPread, pread),
    ROTLINE_SYSCALL(kSysLseek, lseek),
    ROTLINE_SYSCALL(kSysFcntl, PosixFcntlLock),
    ROTLINE_SYSCALL(kSysFstat, fstat),
    ROTLINE_SYSCALL(kSysStat, stat),
    ROTLINE_SYSCALL(kSysLstat, lstat),
    ROTLINE_SYSCALL(kSysOpendir, opendir),
    ROTLINE_SYSCALL(kSysReaddir, readdir),
    ROTLINE_SYSCALL(kSysClosedir, closedir),
    ROTLINE_SYSCALL(kSysFchmod, fchmod),
    ROTLINE_SYSCALL(kSysFchown, fchown),
    ROTLINE_SYSCALL(kSysFsync, fsync),
    ROTLINE_SYSCALL(kSysFaccessat, faccessat),
    ROTLINE_SYSCALL(kSysFcntlFlags, PosixFcntlFlags),
    ROTLINE_SYSCALL(kSysOpenat, PosixOpenat),
    ROTLINE_SYSCALL(kSysFstatat, fstatat),
    ROTLINE_SYSCALL(kSysReadlink, readlink),
    ROTLINE_SYSCALL(kSysLinkat, linkat),
    ROTLINE_SYSCALL(kSysRenameat, renameat),
    ROTLINE_SYSCALL(kSysRenameat2, PosixRenameat2),
    ROTLINE_SYSCALL(kSysUnlinkat, unlinkat),
    ROTLINE_SYSCALL(kSysCopyFileRange, PosixCopyFileRange),
    ROTLINE_SYSCALL(kSysFdatasync, fdatasync),
    ROTLINE_SYSCALL(kSysFlistxattr, flistxattr),
    ROTLINE_SYSCALL(kSysFgetxattr, fgetxattr),
    ROTLINE_SYSCALL(kSysFsetxattr, fsetxattr),
    ROTLINE_SYSCALL(kSysFremovexattr, fremovexattr),
    ROTLINE_SYSCALL(kSysGetuid, getuid),
    ROTLINE_SYSCALL(kSysGetgid, getgid),
    ROTLINE_SYSCALL(kSysSetfsuid, PosixSetfsuid),
    ROTLINE_SYSCALL(kSysSetfsgid, PosixSetfsgid),
    ROTLINE_SYSCALL(kSysCapget, PosixCapget),
    ROTLINE_SYSCALL(kSysCapset, PosixCapset),
    ROTLINE_SYSCALL(kSysGetcwd, getcwd),
};
static_assert(sizeof Syscalls / sizeof Syscalls[0] == kSyscallCount);
