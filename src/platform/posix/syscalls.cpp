#include "platform/posix/syscalls.h"

#include <stdio.h>
#include <stdlib.h>
#include <sys/syscall.h>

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

template <typename F> static SysFn Entry(F f) {
    return reinterpret_cast<SysFn>(f);
}

// In the order of SyscallId. The names serve the tests only; the shipped program
// carries no such strings.
#if defined(ROTLINE_TESTING)
#define ROTLINE_SYSCALL(id, name, fn)                                                              \
    { name, Entry(fn), Entry(fn) }
#else
#define ROTLINE_SYSCALL(id, name, fn)                                                              \
    { "", Entry(fn), Entry(fn) }
#endif

SyscallEntry Syscalls[kSyscallCount] = {
    ROTLINE_SYSCALL(kSysOpen, "open", PosixOpen),
    ROTLINE_SYSCALL(kSysClose, "close", close),
    ROTLINE_SYSCALL(kSysRead, "read", read),
    ROTLINE_SYSCALL(kSysWrite, "write", write),
    ROTLINE_SYSCALL(kSysPread, "pread", pread),
    ROTLINE_SYSCALL(kSysLseek, "lseek", lseek),
    ROTLINE_SYSCALL(kSysFcntl, "fcntl", PosixFcntlLock),
    ROTLINE_SYSCALL(kSysFstat, "fstat", fstat),
    ROTLINE_SYSCALL(kSysStat, "stat", stat),
    ROTLINE_SYSCALL(kSysLstat, "lstat", lstat),
    ROTLINE_SYSCALL(kSysOpendir, "opendir", opendir),
    ROTLINE_SYSCALL(kSysReaddir, "readdir", readdir),
    ROTLINE_SYSCALL(kSysClosedir, "closedir", closedir),
    ROTLINE_SYSCALL(kSysFchmod, "fchmod", fchmod),
    ROTLINE_SYSCALL(kSysFchown, "fchown", fchown),
    ROTLINE_SYSCALL(kSysFsync, "fsync", fsync),
    ROTLINE_SYSCALL(kSysFaccessat, "faccessat", faccessat),
    ROTLINE_SYSCALL(kSysFcntlFlags, "fcntl-flags", PosixFcntlFlags),
    ROTLINE_SYSCALL(kSysOpenat, "openat", PosixOpenat),
    ROTLINE_SYSCALL(kSysFstatat, "fstatat", fstatat),
    ROTLINE_SYSCALL(kSysReadlink, "readlink", readlink),
    ROTLINE_SYSCALL(kSysLinkat, "linkat", linkat),
    ROTLINE_SYSCALL(kSysRenameat, "renameat", renameat),
    ROTLINE_SYSCALL(kSysRenameat2, "renameat2", PosixRenameat2),
    ROTLINE_SYSCALL(kSysUnlinkat, "unlinkat", unlinkat),
};
static_assert(sizeof Syscalls / sizeof Syscalls[0] == kSyscallCount);
