// Hooks of the test build into the emulated PC, for the tests to call. Only
// the test build compiles testing/; the shipped program has no such entry points.
//
// The test build of a program started through StartEmulatedPc also reads these
// variables at start-up, from the environment block it built (a value that
// does not fit there is not seen):
//
//   ROTLINE_TEST_VIDEO=key=value,key=value,...
//       Sets up the video adapter after the start-up from the terminal; keys not
//       given keep their start-up values. Numbers are decimal or 0x-prefixed hex.
//         adapter=vga|ega|cga|hercules  what answers: vga both display queries,
//                                       ega only the EGA one, cga and hercules
//                                       neither; hercules also means mode 7
//                                       unless mode= is given
//         mode=N         video mode byte at 0040:0049h (bit 7 kept as given)
//         cols=N         column byte at 0040:004Ah, 0-255
//         rowbyte=N      row byte at 0040:0084h (rows less one), 0-255
//         rows=N         the same as rowbyte=N-1, 1-256
//         cursor=C:R     cursor of page 0, column C and row R, 0-255 each
//         page=N         active display page, 0-7
//         dcc=N          the active display code a VGA answers (default 08h)
//       e.g. ROTLINE_TEST_VIDEO=adapter=ega,mode=3,cols=80,rowbyte=42,cursor=0:30
//
//   ROTLINE_SCREEN_DUMP=<path>
//       At every end (DosExit, RunError) the screen is written to path in the
//       format of tests/support/screendump.h: columns (the BIOS column byte),
//       rows (the BIOS row byte + 1 on an EGA or VGA, 25 on any other adapter;
//       255 where that would be 256), the cursor column and row of page 0, the
//       video segment (B000h in mode 7, B800h otherwise) little-endian, then
//       columns x rows x 2 bytes from offset 0 of that segment.
//
//   ROTLINE_FAULT=<n>:<code>|kill|stop
//       The n-th file operation of the run (counted from 1) fails with the DOS
//       result code (1-65535) and does nothing; or, before it begins, the run
//       is killed as a crash would end it (kill), or halts until the test lets
//       it go on and then does the operation (stop), through the host. Each DosOpen, DosClose,
//       DosRead, DosWrite, DosSeek, DosLockRegion and DosUnlockRegion counts as one, and a write
//       into the running image also counts each step of its replacement that the host takes (POSIX:
//       image-read, image-create, image-write, image-chown, image-chmod, image-sync, image-link,
//       image-rename, image-syncdir).
//
//   ROTLINE_FAULT_TRACE=<path>
//       One line is appended to path for every file operation counted, the
//       failing one included: "<n> <kind> <what>\n", where kind is open, close,
//       read, write, seek, lock, unlock or one of the image steps, and what is
//       the DOS path as given (open), the handle number (the others) or the
//       host path the image step works on. What runs to the end of the line.
//
// A malformed value of any of these stops the program at start-up with a
// message on standard error and exit code 125.
#pragma once

#include <stdint.h>

#include "platform/pc/video.h"
#include "platform/testing/hooks.h"

struct TestVideo {
    VideoAdapter adapter = VideoAdapter::kVga;
    uint8_t mode = 3;
    uint8_t columnByte = 80;
    uint8_t rowByte = 24;                    // rows less one
    uint8_t cursorColumn = 0, cursorRow = 0; // of page 0
    uint8_t activePage = 0;
    uint8_t displayCode = 0x08;
};

// The PC as after power-on: memory zeroed (video memory included), every file
// handle beyond the standard ones closed, no fault set, no trace, no screen
// dump, no running image, and the BIOS data of TestVideo{}. The host's own
// state is the host's to reset.
void TestResetPc();
// The adapter and the BIOS data; video memory is left as it is.
void TestSetUpVideo(const TestVideo& video);
void TestCursor(uint8_t page, uint8_t* column, uint8_t* row);
uint8_t TestActivePage();

// The PSP and environment block built again from the command tail and the
// environment the host gives, recording exePath behind the environment as it
// is; there is no running image.
void TestStartProgram(const char* exePath);
// The same, with the running image the host finds, as at a real start: it is
// opened and rewritten through the path recorded for it. Where the host finds
// none, no path is recorded.
void TestStartProgramFromImage();

// Operation n (from 1, counted since the last reset) fails with result; 0 for none.
void TestSetFault(uint32_t operation, uint16_t result);
// Before operation n the run is killed, or paused, instead.
enum class FaultAction : uint8_t { kFail, kKill, kPause };
void TestSetCrash(uint32_t operation, FaultAction action);
// Appends the trace lines described above to path; nullptr or empty for none.
void TestSetFaultTrace(const char* path);
uint32_t TestFileOperationCount();

// Every end of the run (DosExit, RunError) calls handler with the exit code
// instead of ending the process, once the screen is shown and the files are
// closed. The handler must not return: it leaves the run (longjmp), so that a
// test can run the whole program in its own process. Kept by TestResetPc;
// nullptr for none.
using TestEndHandler = void (*)(uint8_t code);
void TestSetEndHandler(TestEndHandler handler);

// For the machine itself: no screen dump until the variables are read again.
void ForgetTestScreenDump();
