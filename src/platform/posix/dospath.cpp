#include "platform/posix/dospath.h"

#include <errno.h>
#include <string.h>

#include "platform/posix/dosresult.h"
#include "platform/posix/syscalls.h"

static bool IsSeparator(char c) {
    return c == '\\' || c == '/';
}

static char FoldCase(char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

static bool SameIgnoringCase(const char* a, const std::string& b) {
    size_t i = 0;
    for (; a[i] != 0 && i < b.size(); i++)
        if (FoldCase(a[i]) != FoldCase(b[i]))
            return false;
    return a[i] == 0 && i == b.size();
}

static std::string Join(const std::string& directory, const std::string& name) {
    if (directory.empty())
        return name;
    if (directory.back() == '/')
        return directory + name;
    return directory + "/" + name;
}

// The entry of directory that equals name without regard to case; false when none.
static bool FindIgnoringCase(const std::string& directory, const std::string& name,
                             std::string* found) {
    DIR* dir = SysOpendir(directory.empty() ? "." : directory.c_str());
    if (dir == nullptr)
        return false;
    bool any = false;
    while (struct dirent* entry = SysReaddir(dir)) {
        if (!SameIgnoringCase(entry->d_name, name))
            continue;
        // Directory order differs between file systems; the lowest name is stable.
        if (!any || strcmp(entry->d_name, found->c_str()) < 0)
            *found = entry->d_name;
        any = true;
    }
    SysClosedir(dir);
    return any;
}

uint16_t MapDosPath(const char* dosPath, std::string* hostPath) {
    if (*dosPath == 0)
        return kDosPathNotFound;
    std::string host;
    const char* p = dosPath;
    if (IsSeparator(*p)) {
        host = "/";
        p++;
    }
    while (true) {
        const char* end = p;
        while (*end != 0 && !IsSeparator(*end))
            end++;
        std::string name(p, static_cast<size_t>(end - p));
        bool last = *end == 0;
        if (name.empty() || name == "." || name == "..") {
            host = name.empty() ? host + "/" : Join(host, name);
        } else {
            std::string exact = Join(host, name);
            struct stat st;
            if (SysLstat(exact.c_str(), &st) == 0) {
                host = exact;
            } else if (errno == ENOENT) {
                std::string match;
                if (!FindIgnoringCase(host, name, &match))
                    return last ? kDosFileNotFound : kDosPathNotFound;
                host = Join(host, match);
            } else {
                return DosResultFromErrno(errno);
            }
        }
        if (last)
            break;
        p = end + 1;
    }
    *hostPath = host;
    return 0;
}
