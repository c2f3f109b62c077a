// What the image code knows about the running image, shared by the part that
// finds it at start-up and the part that replaces it.
#pragma once

#include <limits.h>
#include <stddef.h>
#include <stdint.h>
#include <sys/types.h>

#include "platform/pc/imagefailure.h"

// The image's first bytes are read once: its headers are all a run reads of it.
inline constexpr size_t kImageHeadSize = 4096;

// The head comes first, on a page of its own: the headers read fill it, and
// the few words after it share one more page with the start of the path.
struct RunningImage {
    alignas(4096) uint8_t head[kImageHeadSize];
    size_t headLength;
    bool known;
    // While known: read-only, on the file this process runs (after a rewrite, the new one)
    int fd;
    int directory; // and the directory whose entry `path + nameAt` holds it
    dev_t device;
    ino_t inode;
    size_t nameAt;
    // The host path found for it, also where it could not be identified.
    char path[PATH_MAX];
};

extern RunningImage Image;

inline const char* ImageName() {
    return Image.path + Image.nameAt;
}

// reason as pc/imagefailure.h names it; path the host path concerned. The host's
// last error goes with it.
void SetImageFailure(ImageFailure reason, const char* path);
void ClearImageFailure();
// A call that failed with errno error: lead is what that cost, or
// ImageFailure::kCallFailed where the call and its error are all there is to say.
void SetImageCallFailure(ImageFailure lead, const char* call, int error, const char* path);
