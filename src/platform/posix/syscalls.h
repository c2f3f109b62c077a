// Every system call the file, lock and image code makes goes through this table,
// so that a test can put a failing or recording stand-in in place of one entry.
// In the test build each entry carries the call's name, so that a test finds
// the entry by it and a trace can say which call it was. The program as it
// ships has no use for them, and some would put words of its own texts
// ("access") into it readably.
#pragma once

#include <dirent.h>
#include <fcntl.h>
#include <stdint.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include "platform/testing/hooks.h"

enum SyscallId : int {
    kSysOpen,
    kSysClose,
    kSysRead,
    kSysWrite,
    kSysPread,
    kSysLseek,
    kSysFcntl,
    kSysFstat,
    kSysStat,
    kSysLstat,
    kSysOpendir,
    kSysReaddir,
    kSysClosedir,
    kSysFchmod,
    kSysFchown,
    kSysFsync,
    kSysFaccessat,
    kSysFcntlFlags,
    kSysOpenat,
    kSysFstatat,
    kSysReadlink,
    kSysLinkat,
    kSysRenameat,
    kSysRenameat2,
    kSysUnlinkat,
    kSysCopyFileRange,
    kSysFdatasync,
    kSysFlistxattr,
    kSysFgetxattr,
    kSysFsetxattr,
    kSysFremovexattr,
    kSysGetuid,
    kSysGetgid,
    kSysSetfsuid,
    kSysSetfsgid,
    kSysCapget,
    kSysCapset,
    kSysGetcwd,
    kSysFlock,
    kSyscallCount
};

// Any function pointer; each entry is cast back to its own type at the call.
using SysFn = void (*)();

struct SyscallEntry {
    [[no_unique_address]] TestName name;
    SysFn current;
    SysFn original;
};

extern SyscallEntry Syscalls[kSyscallCount];

template <typename F> inline F SyscallOf(SyscallId id) {
    return reinterpret_cast<F>(Syscalls[id].current);
}

// The calls, each with one fixed signature (open and fcntl are not variadic here).
inline int SysOpen(const char* path, int flags, mode_t mode) {
    return SyscallOf<int (*)(const char*, int, mode_t)>(kSysOpen)(path, flags, mode);
}
inline int SysClose(int fd) {
    return SyscallOf<int (*)(int)>(kSysClose)(fd);
}
inline ssize_t SysRead(int fd, void* buffer, size_t count) {
    return SyscallOf<ssize_t (*)(int, void*, size_t)>(kSysRead)(fd, buffer, count);
}
inline ssize_t SysWrite(int fd, const void* buffer, size_t count) {
    return SyscallOf<ssize_t (*)(int, const void*, size_t)>(kSysWrite)(fd, buffer, count);
}
inline ssize_t SysPread(int fd, void* buffer, size_t count, off_t offset) {
    return SyscallOf<ssize_t (*)(int, void*, size_t, off_t)>(kSysPread)(fd, buffer, count, offset);
}
inline off_t SysLseek(int fd, off_t offset, int whence) {
    return SyscallOf<off_t (*)(int, off_t, int)>(kSysLseek)(fd, offset, whence);
}
inline int SysFcntlLock(int fd, int command, struct flock* lock) {
    return SyscallOf<int (*)(int, int, struct flock*)>(kSysFcntl)(fd, command, lock);
}
inline int SysFstat(int fd, struct stat* st) {
    return SyscallOf<int (*)(int, struct stat*)>(kSysFstat)(fd, st);
}
inline int SysStat(const char* path, struct stat* st) {
    return SyscallOf<int (*)(const char*, struct stat*)>(kSysStat)(path, st);
}
inline int SysLstat(const char* path, struct stat* st) {
    return SyscallOf<int (*)(const char*, struct stat*)>(kSysLstat)(path, st);
}
inline DIR* SysOpendir(const char* path) {
    return SyscallOf<DIR* (*)(const char*)>(kSysOpendir)(path);
}
inline struct dirent* SysReaddir(DIR* dir) {
    return SyscallOf<struct dirent* (*)(DIR*)>(kSysReaddir)(dir);
}
inline int SysClosedir(DIR* dir) {
    return SyscallOf<int (*)(DIR*)>(kSysClosedir)(dir);
}
inline int SysFchmod(int fd, mode_t mode) {
    return SyscallOf<int (*)(int, mode_t)>(kSysFchmod)(fd, mode);
}
inline int SysFchown(int fd, uid_t owner, gid_t group) {
    return SyscallOf<int (*)(int, uid_t, gid_t)>(kSysFchown)(fd, owner, group);
}
inline int SysFsync(int fd) {
    return SyscallOf<int (*)(int)>(kSysFsync)(fd);
}
// F_GETFL and F_SETFL, which take an int where the lock commands take a struct.
inline int SysFcntlFlags(int fd, int command, int flags) {
    return SyscallOf<int (*)(int, int, int)>(kSysFcntlFlags)(fd, command, flags);
}
inline int SysFaccessat(int dirfd, const char* path, int mode, int flags) {
    return SyscallOf<int (*)(int, const char*, int, int)>(kSysFaccessat)(dirfd, path, mode, flags);
}
inline int SysOpenat(int dirfd, const char* path, int flags, mode_t mode) {
    return SyscallOf<int (*)(int, const char*, int, mode_t)>(kSysOpenat)(dirfd, path, flags, mode);
}
inline int SysFstatat(int dirfd, const char* path, struct stat* st, int flags) {
    return SyscallOf<int (*)(int, const char*, struct stat*, int)>(kSysFstatat)(dirfd, path, st,
                                                                                flags);
}
inline ssize_t SysReadlink(const char* path, char* buffer, size_t size) {
    return SyscallOf<ssize_t (*)(const char*, char*, size_t)>(kSysReadlink)(path, buffer, size);
}
inline int SysLinkat(int fromDir, const char* from, int toDir, const char* to, int flags) {
    return SyscallOf<int (*)(int, const char*, int, const char*, int)>(kSysLinkat)(
        fromDir, from, toDir, to, flags);
}
inline int SysRenameat(int fromDir, const char* from, int toDir, const char* to) {
    return SyscallOf<int (*)(int, const char*, int, const char*)>(kSysRenameat)(fromDir, from,
                                                                                toDir, to);
}
// renameat2(2); not every C library has a wrapper for it.
inline int SysRenameat2(int fromDir, const char* from, int toDir, const char* to, unsigned flags) {
    return SyscallOf<int (*)(int, const char*, int, const char*, unsigned)>(kSysRenameat2)(
        fromDir, from, toDir, to, flags);
}
inline int SysUnlinkat(int dirfd, const char* path, int flags) {
    return SyscallOf<int (*)(int, const char*, int)>(kSysUnlinkat)(dirfd, path, flags);
}
// copy_file_range(2), the copy made inside the kernel; a NULL toOffset takes
// and moves the file position of to.
inline ssize_t SysCopyFileRange(int from, off_t* fromOffset, int to, off_t* toOffset,
                                size_t count) {
    return SyscallOf<ssize_t (*)(int, off_t*, int, off_t*, size_t)>(kSysCopyFileRange)(
        from, fromOffset, to, toOffset, count);
}
inline int SysFdatasync(int fd) {
    return SyscallOf<int (*)(int)>(kSysFdatasync)(fd);
}
// The extended attributes of an open file: its ACLs and capabilities among them.
inline ssize_t SysFlistxattr(int fd, char* names, size_t size) {
    return SyscallOf<ssize_t (*)(int, char*, size_t)>(kSysFlistxattr)(fd, names, size);
}
inline ssize_t SysFgetxattr(int fd, const char* name, void* value, size_t size) {
    return SyscallOf<ssize_t (*)(int, const char*, void*, size_t)>(kSysFgetxattr)(fd, name, value,
                                                                                  size);
}
inline int SysFsetxattr(int fd, const char* name, const void* value, size_t size, int flags) {
    return SyscallOf<int (*)(int, const char*, const void*, size_t, int)>(kSysFsetxattr)(
        fd, name, value, size, flags);
}
inline int SysFremovexattr(int fd, const char* name) {
    return SyscallOf<int (*)(int, const char*)>(kSysFremovexattr)(fd, name);
}
inline uid_t SysGetuid() {
    return SyscallOf<uid_t (*)()>(kSysGetuid)();
}
inline gid_t SysGetgid() {
    return SyscallOf<gid_t (*)()>(kSysGetgid)();
}
// setfsuid(2) and setfsgid(2) give the id in force before the call, whether or
// not they changed it; an id of -1 changes nothing and so tells the one in force.
inline int SysSetfsuid(uid_t uid) {
    return SyscallOf<int (*)(uid_t)>(kSysSetfsuid)(uid);
}
inline int SysSetfsgid(gid_t gid) {
    return SyscallOf<int (*)(gid_t)>(kSysSetfsgid)(gid);
}
// capget(2) and capset(2) with the kernel's version 3 layout: two words of each set.
struct SysCapHeader {
    uint32_t version;
    int pid;
};
struct SysCapData {
    uint32_t effective, permitted, inheritable;
};
inline constexpr uint32_t kSysCapVersion3 = 0x20080522;
inline int SysCapget(SysCapHeader* header, SysCapData* data) {
    return SyscallOf<int (*)(SysCapHeader*, SysCapData*)>(kSysCapget)(header, data);
}
inline int SysCapset(SysCapHeader* header, const SysCapData* data) {
    return SyscallOf<int (*)(SysCapHeader*, const SysCapData*)>(kSysCapset)(header, data);
}
inline char* SysGetcwd(char* buffer, size_t size) {
    return SyscallOf<char* (*)(char*, size_t)>(kSysGetcwd)(buffer, size);
}
// flock(2): a whole-file lock of the open file description, which, unlike a
// record lock, a descriptor open for reading alone can hold exclusively.
inline int SysFlock(int fd, int operation) {
    return SyscallOf<int (*)(int, int)>(kSysFlock)(fd, operation);
}
