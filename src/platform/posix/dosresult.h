// DOS result codes for what the host reports.
#pragma once

#include <stdint.h>

enum : uint16_t {
    kDosInvalidFunction = 1,
    kDosFileNotFound = 2,
    kDosPathNotFound = 3,
    kDosTooManyOpenFiles = 4,
    kDosAccessDenied = 5,
    kDosInvalidHandle = 6,
    kDosNotEnoughMemory = 8,
    kDosInvalidAccess = 12,
    kDosWriteFault = 29,
    kDosReadFault = 30,
    kDosGeneralFailure = 31,
    kDosLockViolation = 33,
    kDosWriteProtected = 150, // critical error 0, failed rather than asked about
};

enum class Transfer : uint8_t { kNone, kRead, kWrite };

// The DOS result for errno `error`, from an operation of the given direction.
uint16_t DosResultFromErrno(int error, Transfer direction = Transfer::kNone);
