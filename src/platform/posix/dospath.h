// DOS paths on the host's file system.
#pragma once

#include <stdint.h>
#include <sys/stat.h>

#include "platform/pc/host.h"

// Maps a DOS path ("\" or "/" between directories) to the host path of an
// existing file: the directories exactly as named, the file's own name exactly
// or else as the one entry of its directory that equals it without regard to
// case (a-z, A-Z). Returns 0, 2 when the file is missing, 3 when a directory
// on the way is or the host path would not fit, or the result of what else
// stopped the look; hostPath is the mapped path when the result is 0. Where
// several entries match, none exactly, the result is 2 and hostPath holds
// their host paths, each ended by a NUL (its length counts them all); after
// any other failure it is empty. Where st is given, it receives the status of
// the file found, links followed: the look that found the path tells it,
// unless that look met a link. HostFindPath of the host interface.
uint16_t MapDosPath(const char* dosPath, HostPath* hostPath, struct stat* st);

// The full path of a host path: a relative one joined to the current
// directory. A FullPathFinder of the PC (pc/files.h).
void FindFullHostPath(const char* hostPath, HostPath* full);
