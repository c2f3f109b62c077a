// What the start-up code in crt0.S and the C++ side of the DOS backend share.
#pragma once

#include <stdint.h>

extern "C" {
// The PSP segment, as DOS handed it to the program.
extern uint16_t DosPspSegment;
// The number of the last critical error that the int 24h handler answered, or
// kNoCriticalError; the file calls reset it before each DOS call.
extern volatile uint16_t DosCriticalError;
// Puts the int 23h and int 24h vectors back as they were before start-up.
void RestoreDosVectors();
// Called by DosExit with the exit code, once the screen is what it will be,
// before DOS ends the program: a program's last word. None unless set.
extern void (*DosEndNote)(uint8_t code);
// The end the driver recorded (RecordRunEnd), or nullptr.
struct RunEnd;
extern const RunEnd* DosRunEnd;
// Moves the cursor of page 0 to the start of the row below the screen's text
// where it stands below the rows the adapter shows; elsewhere it stays.
void BringCursorIntoSight();
// The program's C entry, called once the segments, stack, zeroed data and
// vectors are set up. Each DOS program of the tree defines its own.
[[noreturn]] void ProgramMain();
}
