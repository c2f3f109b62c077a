// The machine the portable core runs on: a real-mode PC with MS-DOS 3.0 or later.
//
// This is the only header through which the core reaches the machine. Each
// backend implements every declaration here in files of its own: dos/ for
// ROTLINE.EXE, and pc/, the emulated PC and its DOS files, for the Linux and
// Windows programs (on the host layer of posix/ or win32/); the build picks one.
// What both hosts show and say when a run ends lies in hosted/, the test build's
// hooks in testing/ (chosen by testing/hooks.h), and what runs above the seam on
// every build (the environment walk, the portable text scans, the text stream)
// in src/runtime/. The core never includes an operating-system header and never
// uses inline assembly, and nothing here includes the core's headers but each
// build's entry point, which calls the driver's run.
//
// Result codes are the DOS ones, named in platform/results.h: 0 for success,
// otherwise the DOS error code, or 150 + n for critical error n.
#pragma once

#include <stdint.h>

#include "platform/config.h"
#include "platform/results.h"

// ---- DOS file services (int 21h) --------------------------------------------

// Open modes: access in bits 0-2, sharing in bits 4-6.
enum : uint8_t {
    kOpenReadOnly = 0x00,
    kOpenReadWrite = 0x02,
    kOpenReadWriteDenyNone = 0x42,
};

// AH=3Dh. path is zero-terminated, as DOS takes it: "\" separates directories.
uint16_t DosOpen(const char* path, uint8_t mode, uint16_t* handle);
// AH=3Eh.
uint16_t DosClose(uint16_t handle);
// AH=3Fh. *done is the number of bytes read; fewer than asked is not an error here.
uint16_t DosRead(uint16_t handle, void* buffer, uint16_t count, uint16_t* done);
// AH=40h. *done is the number of bytes written.
uint16_t DosWrite(uint16_t handle, const void* buffer, uint16_t count, uint16_t* done);
// AX=4200h: absolute position from the start of the file.
uint16_t DosSeek(uint16_t handle, uint32_t position);
// AX=5C00h and AX=5C01h: region lock and unlock.
uint16_t DosLockRegion(uint16_t handle, uint32_t offset, uint32_t length);
uint16_t DosUnlockRegion(uint16_t handle, uint32_t offset, uint32_t length);
// AH=4Ch. Restores what start-up took over, then ends the program.
[[noreturn]] void DosExit(uint8_t code);

// ---- Real-mode memory by segment and offset ---------------------------------
// The PSP, the environment block, the BIOS data area and text-mode video memory
// are all reached this way. Offsets wrap within their 64 KiB segment.

uint8_t PeekByte(uint16_t segment, uint16_t offset);
uint16_t PeekWord(uint16_t segment, uint16_t offset);
void PokeByte(uint16_t segment, uint16_t offset, uint8_t value);
void PokeWord(uint16_t segment, uint16_t offset, uint16_t value);
// Copies count bytes in ascending order, from the lowest address up.
void MoveFar(uint16_t toSegment, uint16_t toOffset, uint16_t fromSegment, uint16_t fromOffset,
             uint16_t count);
// Stores count cells from segment:offset on, each the next byte of chars then
// attribute, the offset wrapping within the segment: a run of text written
// into video memory in one call instead of a word at a time.
void StoreCells(uint16_t segment, uint16_t offset, const uint8_t* chars, uint16_t count,
                uint8_t attribute);

// The segment of the program segment prefix, as DOS handed it to the program.
uint16_t PspSegment();
// The PSP word that holds the segment of the program's environment block.
inline constexpr uint16_t kPspEnvironmentSegment = 0x2C;
// Where the program's own variable lies as the executable's loader placed it: the
// segment (DS on DOS, 0 on the hosted build) and the address the linker gave it
// (an offset within that segment on DOS, a virtual address of the image hosted).
void LinkAddressOf(const void* variable, uint16_t* segment, uint32_t* address);

// ---- The program's environment ------------------------------------------------

// DOS never makes an environment block longer than this; nothing beyond it is searched.
inline constexpr uint16_t kEnvironmentBlockMax = 0x8000;

// The first variable of the program's environment whose entry begins with the
// keyLength bytes at key (a name and "="), compared exactly: the rest of that
// entry, at most its first `room` bytes, is copied to value. Returns the length
// of that rest, also where it is longer than room (so that a value too long is
// never taken for the part of it that fits), 0 also where no entry begins so. DOS searches the
// block at PSP offset 2Ch; the hosted build searches the whole environment of the process, which no
// 32 KB block could hold.
uint32_t FindEnvironmentValue(const uint8_t* key, uint8_t keyLength, uint8_t* value, uint8_t room);

// ---- Video BIOS (int 10h) ---------------------------------------------------

struct VideoRegs {
    uint16_t ax, bx, cx, dx;
};
// Only the registers the called function reads carry values in; every register
// the function returns is stored back.
void CallVideoBios(VideoRegs* regs);

// ---- Speaker and timing -----------------------------------------------------

// Timer channel 2 at hz, speaker gate on.
void SoundTone(uint16_t hz);
void SoundOff();
// Waits ms milliseconds. A backend that times its delay on the machine does so
// on the first call, which therefore lasts at least that long (on DOS one to
// two BIOS ticks, 55 to 110 ms): a run that never waits never pays for it.
void DelayMilliseconds(uint16_t ms);

// ---- Text scanning ----------------------------------------------------------
// Most of a run is looking through the list's blocks for line ends: each
// backend does it with what its machine does fastest (string or vector
// instructions). runtime/textscan.h has portable forms.

// The offset of the first CR (0Dh), LF (0Ah) or Ctrl-Z (1Ah) in
// bytes[0..count), or count when there is none.
uint16_t FindLineEnd(const uint8_t* bytes, uint16_t count);

// The line starts in bytes[0..count) whose byte is none of the four at
// notFirst (repeat one for fewer): every byte right after a CR or an LF, and
// bytes[0] too where `atLineStart`. Their number goes to *starts. False, with
// *starts 0, where a Ctrl-Z lies among the bytes.
bool CountLineStarts(const uint8_t* bytes, uint16_t count, bool atLineStart,
                     const uint8_t* notFirst, uint16_t* starts);

// The offset of the first of those line starts in bytes[0..count), or of the
// first Ctrl-Z where that comes before it; count where there is neither.
uint16_t FindCountedLineStart(const uint8_t* bytes, uint16_t count, bool atLineStart,
                              const uint8_t* notFirst);

// ---- The run's end ------------------------------------------------------------
// Why a run ended, as the driver records it before it halts: the machine says
// it to the user in its own words (its path spelling, its reasons), so that
// nothing below the seam has to read the screen back or parse the command line
// again.

enum class EndCause : uint8_t {
    kDone,
    kFileFailed,       // a file operation failed: dosResult
    kVariableMissing,  // name: the variable that names the target's directory
    kPathTooLong,      // number: the target's path's length; limit: the longest taken
    kRecordTooShort,   // number: the bytes the file holds; limit: the record's size
    kOldVersion,       // number: the record's version; limit: the lowest taken
    kRecordLocked,     // number: the milliseconds waited for another holder's lock
    kBadArgument,      // name: the argument refused
    kArgumentsTooLong, // limit: the longest command tail the machine keeps
    kOutputFailed,     // dosResult: of writing to standard output
    kNoUsableLine,     // path: the list
    kIndexNotStored,   // dosResult: of storing the index into the program's file
};

enum class EndFile : uint8_t { kNone, kList, kTarget, kImage };

enum class EndStep : uint8_t { kNone, kFind, kOpen, kLock, kRead, kSeek, kWrite, kClose };

// The rows of a screen that could not be drawn whole at the screen's width: a
// row that ran into the next one's text.
inline constexpr uint16_t kScreenNotWhole = 0xFFFF;

struct RunEnd {
    EndCause cause;
    EndFile file;
    EndStep step;
    uint16_t dosResult;
    uint32_t number;   // what was found: a length, a size, a version, a wait
    uint16_t limit;    // what is taken at most, or at least
    bool fieldDamaged; // the target's text field may be torn: putting it back failed
    // How many rows from the top the screen takes, its wrapped rows included,
    // at the width it was drawn at; kScreenNotWhole where a row's text ran
    // into another's. The screen shows all it says where that many rows show.
    uint16_t screenRows;
    char path[kMaxEndText + 1]; // the file's DOS path as the driver named it, zero-terminated
    char name[kMaxEndText + 1]; // the variable or the argument, zero-terminated
};

// Hands the record down before the halt; the machine keeps a copy, together
// with what it knows of the failing file operation (the host's own error), and
// says from it how the run ended. The last call counts.
void RecordRunEnd(const RunEnd* end);

// ---- Help ---------------------------------------------------------------------

// A request for help answered as the system's own programs answer it, where
// that is not the help screen: the hosted builds have a short usage text, each
// of its lines given to put in turn (without a line end), and the driver
// prints it as its own output. False where the machine has no such text
// (DOS): the driver shows the help screen.
bool VisitMachineHelp(void (*put)(const uint8_t* line, uint16_t length));

// ---- Run-time ---------------------------------------------------------------

// Writes "Runtime error NNN at SSSS:OOOO." and a line end to standard output
// through DOS, naming the caller's location, and ends with exit code `code`.
[[noreturn]] void RunError(uint16_t code);
