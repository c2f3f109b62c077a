/*
 * Keeps one flag, whether the host identified the running image, from which the path and open
 * calls answer; the path comparison ignores it.
 */
#include "platform/pc/ownimage.h"

#include "platform/pc/host.h"

static bool Found = false;

bool FindOwnImage() {
    Found = HostFindOwnImage();
    return Found;
}

void ForgetOwnImage() {
    Found = false;
}

const char* OwnImageDosPath() {
    return Found ? kRunningImageDosPath : "";
}

bool IsOwnImageDosPath(const char* path) {
    for (unsigned i = 0;; i++) {
        // A shorter path differs at its zero byte, so neither string is read beyond its end.
        if (path[i] != kRunningImageDosPath[i])
            return false;
        if (path[i] == 0)
            return true;
    }
}

uint16_t OpenOwnImage(bool forWriting) {
    if (!Found)
        return kDosFileNotFound;
    return forWriting ? HostCheckImageWritable() : 0;
}
