// The result codes of file operations and the run-time, and the exit codes of the
// program's ends, named once for the core (driver/ and the rest), the DOS backend
// (dos/), the emulated PC (pc/), what its hosts share (hosted/) and the hosts
// (posix/, win32/). 0 is success.
#pragma once

#include <stdint.h>

// DOS error codes (int 21h), which Windows' own error codes continue.
inline constexpr uint16_t kDosInvalidFunction = 1;
inline constexpr uint16_t kDosFileNotFound = 2;
inline constexpr uint16_t kDosPathNotFound = 3;
inline constexpr uint16_t kDosTooManyOpenFiles = 4;
inline constexpr uint16_t kDosAccessDenied = 5;
inline constexpr uint16_t kDosInvalidHandle = 6;
inline constexpr uint16_t kDosNotEnoughMemory = 8;
inline constexpr uint16_t kDosInvalidFormat = 11;
inline constexpr uint16_t kDosInvalidAccess = 12;
inline constexpr uint16_t kDosWriteFault = 29;
inline constexpr uint16_t kDosReadFault = 30;
inline constexpr uint16_t kDosGeneralFailure = 31;
inline constexpr uint16_t kDosSharingViolation = 32;
inline constexpr uint16_t kDosLockViolation = 33;
// Windows' code for a pipe whose reader has gone (DOS has no pipes): a host's
// write gives it, and the PC passes it on to DOS callers as a write fault.
inline constexpr uint16_t kDosBrokenPipe = 109;

// The run-time's own results for a file.
inline constexpr uint16_t kShortRead = 100;
inline constexpr uint16_t kShortWrite = 101;
inline constexpr uint16_t kFileNotOpen = 103;
inline constexpr uint16_t kFileNotOpenForOutput = 105;

// DOS critical error n, failed rather than asked about, is 150 + n.
inline constexpr uint16_t kCriticalErrorBase = 150;
inline constexpr uint16_t kDosWriteProtected = kCriticalErrorBase + 0;

// Run-time errors of the checks in force in the screen, message and self-update
// code: a value outside its range, an arithmetic overflow.
inline constexpr uint16_t kRangeError = 201;
inline constexpr uint16_t kOverflowError = 215;

// Exit codes of the program's own ends. A run-time error ends with its number.
inline constexpr uint8_t kExitDone = 0;
inline constexpr uint8_t kExitFatal = 1;
inline constexpr uint8_t kExitUsage = 2;
inline constexpr uint8_t kExitIndexNotStored = 3;
// The run's work was done, but its screen could not be written.
inline constexpr uint8_t kExitOutputFailed = 4;
// Ctrl-C: the run ends at once, without a message.
inline constexpr uint8_t kExitBreak = 255;
