/*
 * Maps host errno values to DOS results and keeps the newest nonzero one in LastError.
 * DosResultFromErrno notes the error before mapping it, so the exact host reason outlives the
 * coarser DOS code, until HostTakeError hands it over and clears it.
 */
#include "platform/posix/dosresult.h"

#include <errno.h>

#include "platform/pc/host.h"

static int LastError;

void NoteHostError(int error) {
    if (error != 0)
        LastError = error;
}

uint32_t HostTakeError() {
    uint32_t error = static_cast<uint32_t>(LastError);
    // A second take with no new error between gives 0.
    LastError = 0;
    return error;
}

uint16_t DosResultFromErrno(int error, Transfer direction) {
    NoteHostError(error);
    switch (error) {
    case 0:
        return 0;
    case ENOENT:
    case ENXIO:
    case ENODEV:
        return kDosFileNotFound;
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP:
        return kDosPathNotFound;
    case EMFILE:
    case ENFILE:
        return kDosTooManyOpenFiles;
    case EACCES:
    case EPERM:
    case EISDIR:
    case ETXTBSY:
        return kDosAccessDenied;
    case EBADF:
        return kDosInvalidHandle;
    case ENOMEM:
        return kDosNotEnoughMemory;
    case EROFS:
        return kDosWriteProtected;
    case EAGAIN:
        return kDosLockViolation;
    case ENOLCK:
    case EOPNOTSUPP:
    case EINVAL:
        return kDosInvalidFunction;
    case EIO:
    case EPIPE:
        // EIO with kRead gives kDosReadFault; with the default kNone it falls through to
        // kDosGeneralFailure.
        if (direction == Transfer::kRead)
            return kDosReadFault;
        if (direction == Transfer::kWrite)
            return kDosWriteFault;
        return kDosGeneralFailure;
    default:
        return kDosGeneralFailure;
    }
}
