/* The reference that rotline is measured against: the same job done with raw
 * system calls and no C library at all, so that what it costs is the process
 * and the job and nothing else.
 *
 *   rawref INDEX IMAGE [--durable] [--copy-range]
 *
 * In the current directory it reads ROTLINE.LST and picks usable line INDEX
 * (the first when the list is shorter) by the list's rules: CR ends a line,
 * an LF right after it belongs to the line end, Ctrl-Z ends the data, a line
 * keeps its first 60 characters, and lines that are empty or begin with ";"
 * or a blank do not count. It cleans the line, then opens $RL/STORE.DAT, takes
 * a write lock on record 0, reads it, checks its version, writes the text
 * field back and unlocks. Then it copies IMAGE (a file of the size of the
 * program it stands for) with two bytes patched to a temporary file beside
 * it and renames that over IMAGE; with --durable the record is synced before
 * its close, the copy before the rename and the directory after it. The copy goes through a buffer of
 * its own with read and write, as rotline's does; with --copy-range the
 * kernel copies the file (copy_file_range) and the two bytes are written
 * after it. It writes a short screen to standard
 * output, as rotline does, and exits 0, or 1 on any failure.
 *
 * Built static, without start files or libraries: gcc -O2 -static -nostdlib. */

typedef unsigned long size_t;
typedef long ssize_t;

enum {
    kCopyFileRange = 326,
    kRead = 0,
    kWrite = 1,
    kOpen = 2,
    kClose = 3,
    kPread = 17,
    kPwrite = 18,
    kFcntl = 72,
    kFsync = 74,
    kFdatasync = 75,
    kRename = 82,
    kFchmod = 91,
    kExitGroup = 231,
};
enum {
    kOReadOnly = 0,
    kOReadWrite = 2,
    kOCreate = 0100,
    kOExclusive = 0200,
    kOCloseOnExec = 02000000,
    kODirectory = 0200000
};
enum { kFOfdSetLock = 37, kWriteLock = 1, kUnlock = 2 };

enum { kRecordSize = 6331, kSlotLength = 1297, kLineMax = 60, kPatchAt = 4096 };

static long Syscall3(long n, long a, long b, long c) {
    long result;
    __asm__ volatile("syscall"
                     : "=a"(result)
                     : "a"(n), "D"(a), "S"(b), "d"(c)
                     : "rcx", "r11", "memory");
    return result;
}

static long Syscall4(long n, long a, long b, long c, long d) {
    long result;
    register long r10 __asm__("r10") = d;
    __asm__ volatile("syscall"
                     : "=a"(result)
                     : "a"(n), "D"(a), "S"(b), "d"(c), "r"(r10)
                     : "rcx", "r11", "memory");
    return result;
}

static long Syscall6(long n, long a, long b, long c, long d, long e, long f) {
    long result;
    register long r10 __asm__("r10") = d;
    register long r8 __asm__("r8") = e;
    register long r9 __asm__("r9") = f;
    __asm__ volatile("syscall"
                     : "=a"(result)
                     : "a"(n), "D"(a), "S"(b), "d"(c), "r"(r10), "r"(r8), "r"(r9)
                     : "rcx", "r11", "memory");
    return result;
}

static void Exit(int code) {
    Syscall3(kExitGroup, code, 0, 0);
    for (;;) {
    }
}

/* The compiler may call these for copies and clears of its own. */
void* memcpy(void* to, const void* from, size_t n) {
    char* t = to;
    const char* f = from;
    while (n--)
        *t++ = *f++;
    return to;
}

void* memset(void* to, int value, size_t n) {
    char* t = to;
    while (n--)
        *t++ = (char)value;
    return to;
}

static void Fail(void) {
    Exit(1);
}

struct Flock {
    short type, whence;
    long start, length;
    int pid;
};

static void LockRecord(int fd, short type) {
    struct Flock lock = {type, 0, 0, kRecordSize, 0};
    if (Syscall3(kFcntl, fd, kFOfdSetLock, (long)&lock) != 0)
        Fail();
}

static size_t Length(const char* s) {
    size_t n = 0;
    while (s[n])
        n++;
    return n;
}

static char List[65536];
static unsigned char Record[kRecordSize];
static char Block[65536];

/* The usable line `index` of the list, or the first one; its length. */
static int PickLine(long index, char* line) {
    int fd = (int)Syscall3(kOpen, (long)"ROTLINE.LST", kOReadOnly | kOCloseOnExec, 0);
    if (fd < 0)
        Fail();
    char first[kLineMax];
    int firstLength = -1, length = 0;
    long usable = 0;
    int atStart = 1, inUsable = 0, afterCr = 0, done = 0;
    while (!done) {
        ssize_t n = Syscall3(kRead, fd, (long)List, sizeof List);
        if (n < 0)
            Fail();
        if (n == 0)
            break;
        for (ssize_t i = 0; i < n && !done; i++) {
            char c = List[i];
            if (afterCr) {
                afterCr = 0;
                if (c == '\n')
                    continue;
            }
            if (c == 0x1A) {
                done = 1;
                break;
            }
            if (atStart) {
                atStart = 0;
                inUsable = c != '\r' && c != ';' && c != ' ';
                if (inUsable)
                    usable++;
                length = 0;
            }
            if (c == '\r') {
                atStart = 1;
                afterCr = 1;
                if (inUsable && usable == 1) {
                    memcpy(first, line, (size_t)length);
                    firstLength = length;
                }
                if (inUsable && usable == index)
                    done = 2;
                continue;
            }
            if (inUsable && length < kLineMax)
                line[length++] = c;
        }
    }
    /* A last line without a line end is a line like any other. */
    if (done != 2 && !atStart && inUsable) {
        if (usable == 1) {
            memcpy(first, line, (size_t)length);
            firstLength = length;
        }
        if (usable == index)
            done = 2;
    }
    Syscall3(kClose, fd, 0, 0);
    if (done == 2)
        return length;
    if (firstLength < 0)
        Fail();
    memcpy(line, first, (size_t)firstLength);
    return firstLength;
}

static int Same(const char* a, const char* b) {
    while (*a && *a == *b)
        a++, b++;
    return *a == *b;
}

static const char* Variable(char** envp, const char* name) {
    size_t n = Length(name);
    for (; *envp; envp++) {
        size_t i = 0;
        while (i < n && (*envp)[i] == name[i])
            i++;
        if (i == n && (*envp)[n] == '=')
            return *envp + n + 1;
    }
    return 0;
}

static void UpdateRecord(const char* dir, const char* line, int length, int durable) {
    char path[4096];
    size_t n = Length(dir);
    if (n + 11 >= sizeof path)
        Fail();
    memcpy(path, dir, n);
    memcpy(path + n, "/STORE.DAT", 11);
    int fd = (int)Syscall3(kOpen, (long)path, kOReadWrite | kOCloseOnExec, 0);
    if (fd < 0)
        Fail();
    LockRecord(fd, kWriteLock);
    if (Syscall4(kPread, fd, (long)Record, kRecordSize, 0) != kRecordSize)
        Fail();
    if ((Record[0] | Record[1] << 8) < 512)
        Fail();
    /* Cleaned: trailing blanks cut, control characters shown as "*". */
    while (length > 0 && line[length - 1] == ' ')
        length--;
    Record[kSlotLength] = (unsigned char)length;
    for (int i = 0; i < length; i++)
        Record[kSlotLength + 1 + i] = (unsigned char)line[i] < 0x20 ? '*' : (unsigned char)line[i];
    if (Syscall4(kPwrite, fd, (long)Record, kRecordSize, 0) != kRecordSize)
        Fail();
    LockRecord(fd, kUnlock);
    if (durable && Syscall3(kFdatasync, fd, 0, 0) != 0)
        Fail();
    Syscall3(kClose, fd, 0, 0);
}

static void ReplaceImage(const char* image, long index, int durable, int copyRange) {
    char temporary[4096], dir[4096];
    size_t n = Length(image);
    if (n + 8 >= sizeof temporary)
        Fail();
    size_t slash = n;
    while (slash > 0 && image[slash - 1] != '/')
        slash--;
    memcpy(dir, image, slash);
    dir[slash] = 0;
    if (slash == 0)
        dir[0] = '.', dir[1] = 0;
    memcpy(temporary, image, slash);
    memcpy(temporary + slash, ".~raw", 6);
    int from = (int)Syscall3(kOpen, (long)image, kOReadOnly | kOCloseOnExec, 0);
    int to = (int)Syscall3(kOpen, (long)temporary,
                           kOReadWrite | kOCreate | kOExclusive | kOCloseOnExec, 0600);
    if (from < 0 || to < 0)
        Fail();
    if (copyRange) {
        for (;;) {
            long got = Syscall6(kCopyFileRange, from, 0, to, 0, 1L << 30, 0);
            if (got < 0)
                Fail();
            if (got == 0)
                break;
        }
        Block[0] = (char)(index & 0xFF);
        Block[1] = (char)(index >> 8);
        if (Syscall4(kPwrite, to, (long)Block, 2, kPatchAt) != 2)
            Fail();
    } else {
        long at = 0;
        for (;;) {
            ssize_t got = Syscall3(kRead, from, (long)Block, sizeof Block);
            if (got < 0)
                Fail();
            if (got == 0)
                break;
            if (at <= kPatchAt && kPatchAt + 2 <= at + got) {
                Block[kPatchAt - at] = (char)(index & 0xFF);
                Block[kPatchAt - at + 1] = (char)(index >> 8);
            }
            if (Syscall3(kWrite, to, (long)Block, got) != got)
                Fail();
            at += got;
        }
    }
    if (Syscall3(kFchmod, to, 0755, 0) != 0)
        Fail();
    if (durable && Syscall3(kFsync, to, 0, 0) != 0)
        Fail();
    if (Syscall3(kRename, (long)temporary, (long)image, 0) != 0)
        Fail();
    if (durable) {
        int d = (int)Syscall3(kOpen, (long)dir, kOReadOnly | kODirectory | kOCloseOnExec, 0);
        if (d < 0 || Syscall3(kFsync, d, 0, 0) != 0)
            Fail();
        Syscall3(kClose, d, 0, 0);
    }
    Syscall3(kClose, to, 0, 0);
    Syscall3(kClose, from, 0, 0);
}

static const char kScreen[] = "rawref - the job with raw system calls\n\nNew line stored\n\n"
                              "Run it again for the next line, or name a line by its index.\n";

__attribute__((used)) void Main(long* stack) {
    long argc = stack[0];
    char** argv = (char**)(stack + 1);
    char** envp = argv + argc + 1;
    if (argc < 3)
        Fail();
    long index = 0;
    for (const char* p = argv[1]; *p; p++) {
        if (*p < '0' || *p > '9' || index > 32766)
            Fail();
        index = index * 10 + (*p - '0');
    }
    if (index < 1 || index > 32766)
        Fail();
    int durable = 0, copyRange = 0;
    for (long i = 3; i < argc; i++) {
        if (Same(argv[i], "--durable"))
            durable = 1;
        else if (Same(argv[i], "--copy-range"))
            copyRange = 1;
        else
            Fail();
    }
    char line[kLineMax];
    int length = PickLine(index, line);
    const char* dir = Variable(envp, "RL");
    if (dir == 0)
        Fail();
    UpdateRecord(dir, line, length, durable);
    ReplaceImage(argv[2], index == 32766 ? 1 : index + 1, durable, copyRange);
    Syscall3(kWrite, 1, (long)kScreen, sizeof kScreen - 1);
    Exit(0);
}

__asm__(".text\n"
        ".globl _start\n"
        "_start:\n"
        "  xor %rbp, %rbp\n"
        "  mov %rsp, %rdi\n"
        "  and $-16, %rsp\n"
        "  call Main\n"
        "  hlt\n");
