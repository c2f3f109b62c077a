#include "platform/posix/procmaps.h"

#include <errno.h>
#include <string.h>
#include <sys/sysmacros.h>

#include "platform/posix/syscalls.h"

namespace {

bool HexDigit(char c, unsigned* value) {
    if (c >= '0' && c <= '9')
        *value = static_cast<unsigned>(c - '0');
    else if (c >= 'a' && c <= 'f')
        *value = static_cast<unsigned>(c - 'a' + 10);
    else
        return false;
    return true;
}

// A number in base 16 or 10 at *p, ending before `end`; at least one digit.
bool TakeNumber(const char** p, const char* end, unsigned base, uint64_t* value) {
    uint64_t n = 0;
    const char* q = *p;
    unsigned digit = 0;
    while (q < end && HexDigit(*q, &digit) && digit < base) {
        if (n > (UINT64_MAX - digit) / base)
            return false;
        n = n * base + digit;
        q++;
    }
    if (q == *p)
        return false;
    *p = q;
    *value = n;
    return true;
}

bool TakeChar(const char** p, const char* end, char c) {
    if (*p >= end || **p != c)
        return false;
    (*p)++;
    return true;
}

bool SkipField(const char** p, const char* end) {
    const char* q = *p;
    while (q < end && *q != ' ')
        q++;
    if (q == *p)
        return false;
    *p = q;
    return true;
}

// The list is read in blocks; a line never outgrows one (a name of PATH_MAX
// bytes, each a line feed written as four characters, and the fields before it).
constexpr size_t kListBlockSize = 4 * PATH_MAX + 256;
char ListBlock[kListBlockSize];

} // namespace

// "start-end perms offset major:minor inode", blanks, then the name.
bool ParseMapsLine(const char* line, size_t length, uintptr_t address, MappedFile* file) {
    const char* p = line;
    const char* end = line + length;
    uint64_t start = 0, stop = 0, major = 0, minor = 0, inode = 0, offset = 0;
    if (!TakeNumber(&p, end, 16, &start) || !TakeChar(&p, end, '-') ||
        !TakeNumber(&p, end, 16, &stop) || !TakeChar(&p, end, ' ') || !SkipField(&p, end) ||
        !TakeChar(&p, end, ' ') || !TakeNumber(&p, end, 16, &offset) || !TakeChar(&p, end, ' ') ||
        !TakeNumber(&p, end, 16, &major) || !TakeChar(&p, end, ':') ||
        !TakeNumber(&p, end, 16, &minor) || !TakeChar(&p, end, ' ') ||
        !TakeNumber(&p, end, 10, &inode))
        return false;
    if (address < start || address >= stop)
        return false;
    while (p < end && *p == ' ')
        p++;
    size_t nameLength = static_cast<size_t>(end - p);
    if (nameLength == 0 || *p != '/' || nameLength >= sizeof file->path)
        return false;
    file->device = makedev(static_cast<unsigned>(major), static_cast<unsigned>(minor));
    file->inode = static_cast<ino_t>(inode);
    memcpy(file->path, p, nameLength);
    file->path[nameLength] = 0;
    file->length = nameLength;
    return true;
}

bool FindMappedFile(uintptr_t address, MappedFile* file) {
    int fd = SysOpen("/proc/self/maps", O_RDONLY | O_CLOEXEC, 0);
    if (fd < 0)
        return false;
    bool found = false;
    size_t held = 0;
    bool ended = false;
    while (!found && !ended) {
        ssize_t n = SysRead(fd, ListBlock + held, sizeof ListBlock - held);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            ended = true;
            // The last line may lack its line end.
            if (n == 0 && held > 0)
                found = ParseMapsLine(ListBlock, held, address, file);
            break;
        }
        held += static_cast<size_t>(n);
        size_t lineStart = 0;
        for (size_t i = 0; i < held && !found; i++) {
            if (ListBlock[i] != '\n')
                continue;
            found = ParseMapsLine(ListBlock + lineStart, i - lineStart, address, file);
            lineStart = i + 1;
        }
        if (found)
            break;
        // A line longer than a block is no line of the list.
        if (lineStart == 0 && held == sizeof ListBlock)
            break;
        memmove(ListBlock, ListBlock + lineStart, held - lineStart);
        held -= lineStart;
    }
    SysClose(fd);
    return found;
}
