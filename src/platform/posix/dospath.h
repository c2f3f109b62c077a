// DOS paths on the host's file system.
#pragma once

#include <limits.h>
#include <stddef.h>
#include <stdint.h>

#if defined(ROTLINE_TESTING)
#include <string>
#endif

// A host path and its length, never longer than the host takes.
struct HostPath {
    char text[PATH_MAX];
    size_t length;
};

// Maps a DOS path ("\" or "/" between directories) to the host path of an
// existing file, as DOS would find it: a component that does not exist exactly
// is matched without regard to case (a-z, A-Z) against its directory's entries;
// of several such matches the one with the lowest bytes wins. Returns 0, 2 when
// the last component is missing, 3 when a directory on the way is or the host
// path would not fit, or the result of what else stopped the walk; hostPath is
// the mapped path only when the result is 0.
uint16_t MapDosPath(const char* dosPath, HostPath* hostPath);

#if defined(ROTLINE_TESTING)
uint16_t MapDosPath(const char* dosPath, std::string* hostPath);
#endif
