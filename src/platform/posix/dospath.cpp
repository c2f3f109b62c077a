#include "platform/posix/dospath.h"

#include <errno.h>
#include <limits.h>
#include <string.h>

#include "platform/posix/dosresult.h"
#include "platform/posix/syscalls.h"

static bool IsSeparator(char c) {
    return c == '\\' || c == '/';
}

static char FoldCase(char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

static bool SameIgnoringCase(const char* a, const char* b, size_t bLength) {
    size_t i = 0;
    for (; a[i] != 0 && i < bLength; i++)
        if (FoldCase(a[i]) != FoldCase(b[i]))
            return false;
    return a[i] == 0 && i == bLength;
}

// Appends length bytes of text; false, with path unchanged, when they would not fit.
static bool Append(HostPath* path, const char* text, size_t length) {
    if (length >= sizeof path->text - path->length)
        return false;
    memcpy(path->text + path->length, text, length);
    path->length += length;
    path->text[path->length] = 0;
    return true;
}

static bool Join(HostPath* directory, const char* name, size_t length) {
    size_t before = directory->length;
    if (before > 0 && directory->text[before - 1] != '/' && !Append(directory, "/", 1))
        return false;
    if (Append(directory, name, length))
        return true;
    directory->length = before;
    directory->text[before] = 0;
    return false;
}

// The entry of directory that equals name without regard to case, joined to
// directory; 0, kDosFileNotFound when there is none, kDosPathNotFound when the
// joined path would not fit.
static uint16_t JoinIgnoringCase(HostPath* directory, const char* name, size_t length) {
    DIR* dir = SysOpendir(directory->length == 0 ? "." : directory->text);
    if (dir == nullptr)
        return kDosFileNotFound;
    // A match has name's length, and no entry is longer than NAME_MAX.
    char found[NAME_MAX + 1];
    bool any = false;
    while (struct dirent* entry = SysReaddir(dir)) {
        if (!SameIgnoringCase(entry->d_name, name, length))
            continue;
        // Directory order differs between file systems; the lowest name is stable.
        if (!any || strcmp(entry->d_name, found) < 0)
            memcpy(found, entry->d_name, length + 1);
        any = true;
    }
    SysClosedir(dir);
    if (!any)
        return kDosFileNotFound;
    return Join(directory, found, length) ? 0 : kDosPathNotFound;
}

static bool IsDotName(const char* name, size_t length) {
    return (length == 1 && name[0] == '.') || (length == 2 && name[0] == '.' && name[1] == '.');
}

// The host path of dosPath, each component that does not exist as named
// replaced by an entry of its directory that matches it without regard to case;
// with `lookUp` false, every component taken as named.
static uint16_t BuildHostPath(const char* dosPath, HostPath* hostPath, bool lookUp) {
    HostPath& host = *hostPath;
    host.length = 0;
    host.text[0] = 0;
    const char* p = dosPath;
    if (IsSeparator(*p)) {
        Append(&host, "/", 1);
        p++;
    }
    while (true) {
        const char* end = p;
        while (*end != 0 && !IsSeparator(*end))
            end++;
        size_t length = static_cast<size_t>(end - p);
        bool last = *end == 0;
        if (length >= sizeof host.text)
            return kDosPathNotFound;
        if (length == 0) {
            if (!Append(&host, "/", 1))
                return kDosPathNotFound;
        } else if (IsDotName(p, length)) {
            if (!Join(&host, p, length))
                return kDosPathNotFound;
        } else {
            size_t before = host.length;
            if (!Join(&host, p, length))
                return kDosPathNotFound;
            struct stat st;
            if (lookUp && SysLstat(host.text, &st) != 0) {
                if (errno != ENOENT)
                    return DosResultFromErrno(errno);
                host.length = before;
                host.text[before] = 0;
                uint16_t result = JoinIgnoringCase(&host, p, length);
                if (result == kDosFileNotFound && !last)
                    result = kDosPathNotFound;
                if (result != 0)
                    return result;
            }
        }
        if (last)
            break;
        p = end + 1;
    }
    return 0;
}

namespace {

struct MappedPathStatus {
    bool known;
    struct stat st;
    uint16_t length;
    char text[kHostPathMax];
};

MappedPathStatus Mapped;

} // namespace

uint16_t MapDosPath(const char* dosPath, HostPath* hostPath) {
    Mapped.known = false;
    if (*dosPath == 0)
        return kDosPathNotFound;
    // Nearly always the path exists as named: one look at the whole of it
    // instead of one for each directory on the way.
    struct stat st;
    if (BuildHostPath(dosPath, hostPath, false) == 0 && SysLstat(hostPath->text, &st) == 0) {
        if (!S_ISLNK(st.st_mode)) {
            Mapped.known = true;
            Mapped.st = st;
            Mapped.length = hostPath->length;
            memcpy(Mapped.text, hostPath->text, hostPath->length + 1u);
        }
        return 0;
    }
    return BuildHostPath(dosPath, hostPath, true);
}

bool TakeMappedPathStatus(const HostPath& hostPath, struct stat* st) {
    bool same = Mapped.known && Mapped.length == hostPath.length &&
                memcmp(Mapped.text, hostPath.text, hostPath.length) == 0;
    Mapped.known = false;
    if (same)
        *st = Mapped.st;
    return same;
}

uint16_t HostFindPath(const char* dosPath, HostPath* path) {
    return MapDosPath(dosPath, path);
}
