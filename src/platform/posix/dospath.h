// DOS paths on the host's file system.
#pragma once

#include <stdint.h>
#include <sys/stat.h>

#include "platform/pc/host.h"

// Maps a DOS path ("\" or "/" between directories) to the host path of an
// existing file, as DOS would find it: a component that does not exist exactly
// is matched without regard to case (a-z, A-Z) against its directory's entries;
// of several such matches the one with the lowest bytes wins. Returns 0, 2 when
// the last component is missing, 3 when a directory on the way is or the host
// path would not fit, or the result of what else stopped the walk; hostPath is
// the mapped path only when the result is 0. HostFindPath of the host interface.
uint16_t MapDosPath(const char* dosPath, HostPath* hostPath);

// What the last mapping found at hostPath, where it found the very path (no
// symbolic link at its end, so that following links changes nothing), taken
// once: true with *st filled in, else false. Saves looking at the path again.
bool TakeMappedPathStatus(const HostPath& hostPath, struct stat* st);
