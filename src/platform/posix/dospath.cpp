#include "platform/posix/dospath.h"

#include <errno.h>
#include <string.h>

#include "platform/posix/dosresult.h"
#include "platform/posix/syscalls.h"
#include "platform/posix/userrights.h"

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

static void Empty(HostPath* path) {
    path->length = 0;
    path->text[0] = 0;
}

static bool IsDotName(const char* name, size_t length) {
    return (length == 1 && name[0] == '.') || (length == 2 && name[0] == '.' && name[1] == '.');
}

// The host path of dosPath, every component as named.
static uint16_t BuildHostPath(const char* dosPath, HostPath* hostPath) {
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
        if (length >= sizeof host.text)
            return kDosPathNotFound;
        if (length == 0 ? !Append(&host, "/", 1) : !Join(&host, p, length))
            return kDosPathNotFound;
        if (*end == 0)
            return 0;
        p = end + 1;
    }
}

// The entries of the directory at directory's first directoryLength bytes
// that equal name without regard to case. The one such entry joined to the
// directory in *hostPath; where there are several, all of them so, each ended
// by a NUL, and 2 as for a missing file: which one was meant cannot be told.
static uint16_t FindNameIgnoringCase(const char* name, size_t length, HostPath* hostPath,
                                     size_t directoryLength) {
    HostPath& host = *hostPath;
    host.length = static_cast<uint16_t>(directoryLength);
    host.text[directoryLength] = 0;
    HostPath directory = host;
    Empty(&host);
    DIR* dir = SysOpendir(directoryLength == 0 ? "." : directory.text);
    if (dir == nullptr)
        return errno == ENOENT || errno == ENOTDIR ? kDosPathNotFound : kDosFileNotFound;
    HostPath found = {};
    unsigned matches = 0;
    while (struct dirent* entry = SysReaddir(dir)) {
        if (!SameIgnoringCase(entry->d_name, name, length))
            continue;
        HostPath match = directory;
        if (!Join(&match, entry->d_name, length))
            continue;
        // As many as fit are named; one that does not fit still counts.
        if (matches++ > 0) {
            if (found.length + 1u + match.length >= sizeof found.text)
                continue;
            Append(&found, "", 1);
        }
        Append(&found, match.text, match.length);
    }
    SysClosedir(dir);
    if (matches == 0)
        return kDosFileNotFound;
    host = found;
    return matches == 1 ? 0 : kDosFileNotFound;
}

// The status of the file at a path found, links followed.
static uint16_t StatFound(HostPath* hostPath, struct stat* st) {
    if (SysStat(hostPath->text, st) == 0)
        return 0;
    int error = errno;
    Empty(hostPath);
    return DosResultFromErrno(error);
}

uint16_t MapDosPath(const char* dosPath, HostPath* hostPath, struct stat* st) {
    if (*dosPath == 0)
        return kDosPathNotFound;
    uint16_t result = BuildHostPath(dosPath, hostPath);
    if (result != 0) {
        Empty(hostPath);
        return result;
    }
    struct stat seen;
    if (SysLstat(hostPath->text, &seen) == 0) {
        if (st == nullptr)
            return 0;
        if (!S_ISLNK(seen.st_mode)) {
            *st = seen;
            return 0;
        }
        return StatFound(hostPath, st);
    }
    if (errno != ENOENT) {
        Empty(hostPath);
        return DosResultFromErrno(errno);
    }
    // The directories are the user's, taken exactly as named: another name
    // that differs only in case may be another application's. Only the file
    // name itself is looked for as DOS would find it.
    const char* name = dosPath;
    for (const char* p = dosPath; *p != 0; p++)
        if (IsSeparator(*p))
            name = p + 1;
    size_t length = strlen(name);
    if (length == 0 || IsDotName(name, length)) {
        Empty(hostPath);
        return kDosPathNotFound;
    }
    result = FindNameIgnoringCase(name, length, hostPath, hostPath->length - length);
    if (result != 0 || st == nullptr)
        return result;
    return StatFound(hostPath, st);
}

void FindFullHostPath(const char* hostPath, HostPath* full) {
    Empty(full);
    if (hostPath[0] != '/' && SysGetcwd(full->text, sizeof full->text) != nullptr)
        full->length = static_cast<uint16_t>(strlen(full->text));
    if (!Join(full, hostPath, strlen(hostPath)) && full->length > 0) {
        // Too long with the directory in front: as found, then.
        Empty(full);
        Join(full, hostPath, strlen(hostPath));
    }
}
