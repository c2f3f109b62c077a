#include "platform/win32/winhost.h"

static DWORD LastError;

// Windows' own texts say what its errors are: a full pipe that does not wait
// writes nothing and fails nothing.
HostErrorGloss HostGlossOfError(uint32_t) {
    return HostErrorGloss::kNone;
}

uint32_t HostTakeError() {
    DWORD error = LastError;
    LastError = 0;
    return error;
}

// Windows' error codes continue the DOS ones: those DOS knows pass unchanged.
// The error is kept as the host's last.
uint16_t DosResultFromWindows(DWORD error) {
    if (error != ERROR_SUCCESS)
        LastError = error;
    switch (error) {
    case ERROR_SUCCESS:
        return 0;
    // What DOS reports through its critical-error handler, failed rather than asked about.
    case ERROR_WRITE_PROTECT:
    case ERROR_BAD_UNIT:
    case ERROR_NOT_READY:
    case ERROR_BAD_COMMAND:
    case ERROR_CRC:
    case ERROR_BAD_LENGTH:
    case ERROR_SEEK:
    case ERROR_NOT_DOS_DISK:
    case ERROR_SECTOR_NOT_FOUND:
    case ERROR_OUT_OF_PAPER:
        return static_cast<uint16_t>(kCriticalErrorBase + (error - ERROR_WRITE_PROTECT));
    case ERROR_INVALID_NAME:
    case ERROR_BAD_PATHNAME:
    case ERROR_FILENAME_EXCED_RANGE:
    case ERROR_DIRECTORY:
    case ERROR_BAD_NETPATH:
    case ERROR_BAD_NET_NAME:
        return kDosPathNotFound;
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS:
    case ERROR_CANNOT_MAKE:
        return kDosAccessDenied;
    case ERROR_NOT_LOCKED:
    case ERROR_LOCK_FAILED:
        return kDosLockViolation;
    case ERROR_NOT_SUPPORTED:
    case ERROR_INVALID_PARAMETER:
    case ERROR_CALL_NOT_IMPLEMENTED:
        return kDosInvalidFunction;
    case ERROR_OUTOFMEMORY:
        return kDosNotEnoughMemory;
    // Windows' own code for it.
    case ERROR_BROKEN_PIPE:
    case ERROR_NO_DATA:
        return kDosBrokenPipe;
    default:
        return error <= kDosLockViolation ? static_cast<uint16_t>(error) : kDosGeneralFailure;
    }
}
