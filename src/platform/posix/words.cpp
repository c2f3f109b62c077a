// What the POSIX host tells of a failure in its own words: errno's text and
// the path as the system spells it.
#include <errno.h>
#include <string.h>

#include "platform/pc/host.h"
#include "platform/posix/dospath.h"
#include "platform/posix/syscalls.h"

// Several results fold onto one errno, so there is no way back to the result: 32 and 33 both give
// EAGAIN, which HostGlossOfError then glosses as kWouldBlock. A result with no case here, such as
// kShortRead, gives 0, which is no errno.
uint32_t HostErrorOfDosResult(uint16_t result) {
    switch (result) {
    case kDosFileNotFound:
    case kDosPathNotFound:
        return ENOENT;
    case kDosTooManyOpenFiles:
        return EMFILE;
    case kDosAccessDenied:
        return EACCES;
    case kDosInvalidHandle:
        return EBADF;
    case kDosNotEnoughMemory:
        return ENOMEM;
    case kDosLockViolation:
    case kDosSharingViolation:
        return EAGAIN;
    case kDosWriteProtected:
        return EROFS;
    case kShortWrite:
        return ENOSPC;
    case kDosWriteFault:
    case kDosReadFault:
    case kDosGeneralFailure:
        return EIO;
    default:
        return 0;
    }
}

void HostErrorText(uint32_t error, char* text, uint32_t capacity) {
    if (capacity == 0)
        return;
    const char* words = strerror(static_cast<int>(error));
    uint32_t length = 0;
    // One byte is kept back for the zero: a capacity of 4 takes at most three characters, and a
    // capacity of 1 leaves an empty text.
    for (; words[length] != 0 && length + 1 < capacity; length++)
        text[length] = words[length];
    text[length] = 0;
}

void HostSpellPath(const char* dosPath, HostPath* path) {
    HostPath found;
    if (MapDosPath(dosPath, &found, nullptr) != 0) {
        // A name that cannot be mapped is still spelled out, with slashes for its backslashes: in
        // /home/u, DIR\A.TXT ends as /home/u/DIR/A.TXT.
        found.length = 0;
        for (; dosPath[found.length] != 0 && found.length + 1u < kHostPathMax; found.length++)
            found.text[found.length] = dosPath[found.length] == '\\' ? '/' : dosPath[found.length];
        found.text[found.length] = 0;
    }
    // Set before the call, so that where SysGetcwd fails the length is still 0 and the name stands
    // alone.
    path->length = 0;
    path->text[0] = 0;
    if (found.text[0] != '/' && SysGetcwd(path->text, kHostPathMax) != nullptr) {
        path->length = static_cast<uint16_t>(strlen(path->text));
        // The root directory already ends in a slash and gets no second one.
        if (path->length > 0 && path->text[path->length - 1] != '/' &&
            path->length + 1u < kHostPathMax)
            path->text[path->length++] = '/';
    }
    // "./" before the name says nothing once the directory is named.
    const char* name = found.text;
    if (path->length > 0 && name[0] == '.' && name[1] == '/')
        name += 2;
    for (; *name != 0 && path->length + 1u < kHostPathMax; name++)
        path->text[path->length++] = *name;
    path->text[path->length] = 0;
}

HostErrorGloss HostGlossOfError(uint32_t error) {
    if (error == EFBIG)
        return HostErrorGloss::kSizeLimit;
    // POSIX lets these two be one number or two, so both are compared; as cases of a switch they
    // would clash where they are equal.
    if (error == EAGAIN || error == EWOULDBLOCK)
        return HostErrorGloss::kWouldBlock;
    return HostErrorGloss::kNone;
}

HostDialect HostWordsDialect() {
    return HostDialect::kPosix;
}
