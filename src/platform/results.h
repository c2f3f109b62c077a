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

// What became of what the run wrote to standard output: its screen, or the
// lines of a view.
enum class OutputFate : uint8_t {
    kWritten,
    kReaderGone, // a pipe whose reader stopped reading: it chose not to read on
    kFailed,
};

// The one decision of the exit code, from the code the run halted with,
// whether its position in the list is in the program's file after all (a
// run may halt on a failure that came after the new image took its place),
// and what became of its output. 3 promises that the next run writes the same
// line again, so it is given exactly when the position was not stored; a run
// whose own lines were its work ends 4 when they did not go out, unless their
// reader went away; a screen that could not be written turns only a success
// into 4, since every other end already says that something went wrong.
constexpr uint8_t ExitCodeOf(uint8_t halted, bool indexStored, OutputFate output) {
    if (halted == kExitIndexNotStored && indexStored)
        halted = kExitDone;
    if (halted == kExitOutputFailed)
        return output == OutputFate::kReaderGone ? kExitDone : kExitOutputFailed;
    if (halted == kExitDone && output == OutputFate::kFailed)
        return kExitOutputFailed;
    return halted;
}
