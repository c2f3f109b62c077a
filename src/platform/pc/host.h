// The host beneath the emulated PC: the few operating-system calls that the PC
// of platform/pc/ needs, and nothing of the PC itself. posix/ and win32/ each
// implement all of them; the PC knows no operating system and reaches one only
// through here.
//
// Results are the DOS codes of platform/results.h (0 for success). The host
// maps its own errors to them, as only it knows them (Windows' codes are DOS
// codes already). A call the system interrupts is resumed inside the host.
//
// Text crosses in the host's narrow form: the bytes as they are on POSIX; on
// Windows the system's OEM code page, converted to and from UTF-16 at every
// call without best-fit substitutes. What does not convert exactly is refused
// (a path) or left out (an environment string, which the host can still tell
// from one not set), never approximated: a substitute could name another file.
#pragma once

#include <stdint.h>

#include "platform/pc/imagefailure.h"
#include "platform/results.h"

// ---- The process ------------------------------------------------------------

// Before the PC is built: the standard streams kept open (no file opened later
// may take their place), a closed output pipe not fatal, no system dialog for a
// failing drive, and a user break (Ctrl-C; Ctrl-Break on Windows) ending the
// process at once with exit code 255 and no message, except while the image is
// being replaced: then it waits until the image is whole again.
void HostStart();
[[noreturn]] void HostExit(uint8_t code);
void HostSleep(uint16_t milliseconds);

// Each NAME=value string of the process's environment in turn, with its length:
// what the PC copies into the environment block, as far as it fits.
void HostVisitEnvironment(void (*take)(void* context, const char* entry, uint32_t length),
                          void* context);
// The value of the variable whose entry begins with the keyLength bytes at key
// (a name and "="), looked up in the whole environment as the host looks names
// up: POSIX exactly, Windows without regard to case. At most room bytes go to
// value; returns the value's whole length, 0 also where there is no such
// variable. (FindEnvironmentValue of the seam, hosted.)
uint32_t HostFindEnvironmentValue(const uint8_t* key, uint8_t keyLength, uint8_t* value,
                                  uint8_t room);
// Whether the variable name (zero-terminated, without "=") is set but holds a
// character that the narrow form has no byte for, so that HostFindEnvironmentValue
// found no value: then the code page that lacks it goes to *codePage. Never on
// POSIX, where a value is its bytes.
bool HostValueUnspellable(const char* name, uint32_t* codePage);
// The command tail, the text behind the program's name as DOS keeps it: POSIX
// joins the arguments with single blanks; Windows gives its command line's own
// text (quotes are characters to the program, as to a DOS one). A character
// without a byte of its own in the narrow form becomes "?", which no argument
// accepts. At most capacity bytes go to tail; returns how many, or a number
// above capacity for a tail longer than that, so that it is never taken for
// one that fits.
uint16_t HostCommandTail(char* tail, uint16_t capacity);

// The offset of a code address within the program, for the run-time error
// report. (LinkAddressOf of platform/machine.h is the host's too: only it knows
// where its loader placed the image.)
uint32_t HostCodeOffset(const void* code);

// ---- The host's own errors and words ------------------------------------------
// A failure crosses as a DOS result; the host keeps its own code for it beside
// (errno on POSIX, GetLastError on Windows), so that the user is told what the
// system said.

// The host's own error of its last call that failed since the last take, or 0;
// 0 again afterwards.
uint32_t HostTakeError();
// The host's own error for a DOS result, where a failure came without one (a
// refusal of the PC's, a fault made in a test).
uint32_t HostErrorOfDosResult(uint16_t result);
// The system's own words for error, in UTF-8, without a line end or a closing
// full stop, zero-terminated in text; empty where the system has none.
void HostErrorText(uint32_t error, char* text, uint32_t capacity);
// What the system's text for error leaves unsaid that its reader needs told:
// a write refused by the file-size limit, or by a pipe or device that will
// not wait for room.
enum class HostErrorGloss : uint8_t { kNone, kSizeLimit, kWouldBlock };
HostErrorGloss HostGlossOfError(uint32_t error);
// Whose words the line on standard error speaks: Windows' users say "folder"
// for "directory" and copy a program otherwise. Each host answers its own.
enum class HostDialect : uint8_t { kPosix, kWindows };
HostDialect HostWordsDialect();

// ---- Files ------------------------------------------------------------------

inline constexpr uint16_t kHostPathMax = 4096;

struct HostPath {
    char text[kHostPathMax]; // zero-terminated
    uint16_t length;
};

// The full path that a DOS path names, as the system spells it, in UTF-8: the
// path found where it exists, otherwise as written; relative to the current
// directory made absolute; the host's separators.
void HostSpellPath(const char* dosPath, HostPath* path);

// An open file: a descriptor on POSIX, a HANDLE on Windows.
struct HostFile {
    intptr_t value;
};

enum class HostAccess : uint8_t { kRead, kWrite, kReadWrite };
// A device (terminal, console, pipe, socket) has no position and no locks, and
// gives what it has on a read.
enum class HostKind : uint8_t { kRegular, kDirectory, kDevice };

// What names one file on its host, for every path and link to it.
struct HostFileId {
    uint64_t volume, fileHigh, fileLow;
};

struct HostFileInfo {
    HostKind kind;
    bool readOnly; // the DOS read-only attribute: no write bit (POSIX), FILE_ATTRIBUTE_READONLY
    uint64_t size;
    HostFileId id;
};

// Standard input, output and error (0, 1, 2), open from the start.
HostFile HostStandardFile(uint8_t which);
// Whether that stream was closed when the process started: HostStart then put
// a stand-in in its place that takes every byte and shows none.
bool HostStandardFileClosed(uint8_t which);

// The existing file a DOS path names ("\" or "/" between directories), found
// as the host finds names (its rules win where the user meets it): POSIX takes
// the directories exactly as named and matches the file's own name, where it
// does not exist exactly, without regard to case when exactly one entry of its
// directory does; Windows file systems match names themselves. 2 when the file
// is missing, 3 when a directory on the way is or the host path would not fit.
// On a failure path is empty, or holds what the host found instead: where
// several names matched, their host paths, each ended by a NUL (the length
// counts them all), and the result is 2. POSIX looks with the user's own
// rights only (see HostOpen).
// On success *info is what the path names, links followed, as the look that
// found it saw it.
uint16_t HostFindPath(const char* dosPath, HostPath* path, HostFileInfo* info);
uint16_t HostDescribeFile(HostFile file, HostFileInfo* info);
// An existing file, never created here, never waited for in the open (a FIFO);
// not inherited by programs started later, never made a controlling terminal;
// shared with every other opener. A run with more rights than its user
// (setuid, setgid, file capabilities on POSIX) opens it, and looks at its path
// (HostFindPath), with that user's rights alone.
uint16_t HostOpen(const HostPath& path, HostAccess access, HostFile* file);
uint16_t HostClose(HostFile file);
// Up to count bytes from the position, in one call of the system; fewer at the
// end of a file, from a device, or where the system stopped early (the PC reads
// a file to the full count by asking again). The end of a pipe whose writer has
// gone is the end of its data, not a failure.
uint16_t HostRead(HostFile file, void* buffer, uint32_t count, uint32_t* done);
// All count bytes, or as many as fit on a full disk: then 0 with *done short,
// as DOS reports it. A pipe whose reader has gone is kDosBrokenPipe, which the
// PC tells apart from a failing device. The one write loop of the host.
uint16_t HostWrite(HostFile file, const void* buffer, uint32_t count, uint32_t* done);
// To offset from the start, or from the current position; *position is the new one.
uint16_t HostSeek(HostFile file, int64_t offset, bool fromCurrent, uint64_t* position);
// Everything written to the file so far is on the disk: 0, or the failure.
uint16_t HostSync(HostFile file);

// Region locks, never waited for: kDosLockViolation when another holder has a
// byte of the range. Other shared locks may overlap a shared one.
uint16_t HostLockRange(HostFile file, uint64_t offset, uint64_t length, bool shared);
uint16_t HostUnlockRange(HostFile file, uint64_t offset, uint64_t length);
// Whether another holder has a lock on a byte of the range that keeps this
// file off it, and the first such byte: any lock where the file is open for
// writing, only an exclusive one where it is open for reading alone, since a
// shared lock is a reader's, which keeps out writers, never readers. Where the system's locks are
// advisory (POSIX) the PC fails a transfer over such bytes, as DOS would; where the system enforces
// them on every transfer itself (Windows) the answer is always false, and the transfer fails with
// kDosLockViolation on its own. (Wine enforces none: there the PC's memory of a refused lock is
// what keeps the run off the range.)
bool HostFindLockByOther(HostFile file, uint64_t offset, uint64_t length, uint64_t* first);

// ---- The running program's own file -----------------------------------------
// The image is the host's to find and to rewrite. The PC gives the core one DOS
// path for it (the path it records behind the environment) and routes the DOS
// calls on it here.

// Finds the file this process was started from, proven by identity, never by a
// path alone, and keeps it open for reading. False where it cannot be proven:
// then there is no image, and nothing is ever written as if into it.
bool HostFindOwnImage();
// Whether a file is the running image, by identity.
bool HostIsOwnImage(const HostFileId& id);
// Whether the image may be rewritten: 0, or kDosAccessDenied with the failure
// below set (read-only, its folder not writable, its place taken by another file).
uint16_t HostCheckImageWritable();
// count bytes of the image from position; *done fewer at its end.
uint16_t HostReadImage(uint32_t position, void* buffer, uint32_t count, uint32_t* done);
// Replaces the image by a whole copy with the count bytes at position taken
// from bytes (it never grows), with the image's whole access and attributes or
// not at all; the file at the path is always a whole program, old or new, and
// the copy is the image from then on. Of the runs of one image at most one
// replaces it. Nothing a run leaves beside the image, even a killed one,
// outlasts a later completed run; no live run's file, and nothing else beside
// it, is touched. No room for the copy is a short write: 0 with *done short. A
// break waits until the image is whole again. The steps, and how a test fails
// each, are those of hosted/imagereplacement.h.
uint16_t HostReplaceImage(uint32_t position, const uint8_t* bytes, uint32_t count, uint32_t* done);
// Why the last of these failed (pc/imagefailure.h), the host's own error where
// it had one and the call it failed in (or ""), and the host path it concerned
// (as the system names it, in UTF-8 on Windows); ImageFailure::kNone, 0, ""
// and "" when nothing failed. Each host keeps them through
// hosted/imagefailure.h.
ImageFailure HostImageFailureReason();
uint32_t HostImageFailureError();
const char* HostImageFailureCall();
const char* HostImageFailurePath();
// What the user can do, after the image failed as above, so that a run may
// store its position: make the file writable, or the folder (it is theirs);
// put a copy of their own in the host's place for a user's programs; or, where
// the program is in that place already but another's, replace it there by a
// copy of their own. kNone where none of these would help.
enum class ImageRemedy : uint8_t {
    kNone,
    kMakeWritable,
    kMakeFolderWritable,
    kCopy,
    kReplaceInPlace,
};
ImageRemedy HostImageRemedy();

// ---- The terminal or console ------------------------------------------------

// Display page 0 as the PC shows it: rows of columns cells of two bytes (code
// page 437 character, PC attribute), and the cursor.
struct HostScreen {
    uint16_t columns, rows;
    const uint8_t* cells;
    uint8_t cursorColumn, cursorRow;
};

// Whether standard output is a terminal (POSIX: not TERM=dumb) or a console
// (Windows) that a screen can be drawn on, and its size in columns and rows. The
// size is given wherever the host knows one, also for a terminal that is not
// drawn on (TERM=dumb), and left as it is where it knows none.
bool HostFindTerminal(uint16_t* columns, uint16_t* rows);
// Draws the screen there, as the host's terminal shows it: POSIX with escape
// sequences in the terminal's colours, Windows into the console buffer with the
// PC attribute as the console's. The cursor is left where the screen has it.
// Returns 0, or the result of the write that failed (kShortWrite where fewer
// bytes went out than there were).
uint16_t HostDrawScreen(const HostScreen& screen, uint16_t terminalColumns, uint16_t terminalRows);
// What the DOS program writes to a standard handle (its lines, the list's
// text): bytes in the host's narrow form, as HostWrite writes them, but on a
// Windows console, which takes characters, as the OEM code page's characters,
// not as the UTF-8 that the host's own text (paths, its error texts) is in.
uint16_t HostWriteDosText(HostFile file, const void* buffer, uint32_t count, uint32_t* done);
// The terminal's or console's bell; nothing where output is neither.
void HostRingBell();
