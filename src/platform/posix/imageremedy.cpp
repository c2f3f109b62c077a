// What the user can do about a program file a run may not rewrite. The host's
// place for a user's own programs is ~/.local/bin; a copy there never meets a
// clone of the source, which is ~/rotline where it is cloned into ~.
#include <errno.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include "platform/pc/host.h"
#include "platform/posix/runningimage.h"
#include "platform/posix/syscalls.h"

namespace {

// Whether the image's directory is the user's ~/.local/bin: a copy advised
// there would be the program itself.
bool InUsersProgramsPlace(const struct stat& directory) {
    const char* home = getenv("HOME");
    if (home == nullptr || home[0] != '/')
        return false;
    char place[PATH_MAX];
    static const char kPlace[] = "/.local/bin";
    size_t length = strlen(home);
    if (length + sizeof kPlace > sizeof place)
        return false;
    memcpy(place, home, length);
    memcpy(place + length, kPlace, sizeof kPlace);
    struct stat st;
    return SysStat(place, &st) == 0 && st.st_dev == directory.st_dev &&
           st.st_ino == directory.st_ino;
}

bool FolderWritable() {
    return SysFaccessat(Image.directory, ".", W_OK | X_OK, AT_EACCESS) == 0;
}

} // namespace

ImageRemedy HostImageRemedy() {
    ImageFailure reason = HostImageFailureReason();
    bool readOnly = reason == ImageFailure::kReadOnly;
    if (!Image.known || (!readOnly && reason != ImageFailure::kFolderReadOnly &&
                         reason != ImageFailure::kSystemProgram))
        return ImageRemedy::kNone;
    struct stat file, directory;
    if (SysFstat(Image.fd, &file) != 0 || SysFstat(Image.directory, &directory) != 0)
        return ImageRemedy::kNone;
    uid_t user = geteuid();
    bool inPlace = InUsersProgramsPlace(directory);
    if (reason == ImageFailure::kSystemProgram)
        return inPlace ? ImageRemedy::kNone : ImageRemedy::kCopy;
    // Their own file in a folder they may write needs only its write permission.
    if (readOnly && file.st_uid == user && FolderWritable())
        return ImageRemedy::kMakeWritable;
    if (!inPlace)
        return ImageRemedy::kCopy;
    if (!FolderWritable())
        return directory.st_uid == user ? ImageRemedy::kMakeFolderWritable : ImageRemedy::kNone;
    return readOnly ? ImageRemedy::kReplaceInPlace : ImageRemedy::kNone;
}
