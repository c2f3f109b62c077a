// What the DOS tools of the test suite share: their command line, a file they
// create, and the screen dump in the format of tests/support/screendump.h.
// They run under DOSBox, built like ROTLINE.EXE and on its DOS backend.
#pragma once

#include <stdint.h>

struct Word {
    uint8_t start, length; // within the command tail at PSP:81h
};

// The words of the command tail, separated by blanks and control characters.
uint8_t TailWords(Word* words, uint8_t max);
// The word copied out, zero-terminated (at most 127 characters).
void WordText(Word word, char* out);
// Decimal, or hexadecimal with a trailing "H". False when not a number.
bool WordNumber(Word word, uint16_t* value);
// Whether the word is exactly name.
bool Is(Word word, const char* name);

// int 21h AH=3Ch: creates or truncates a file; 0 or the DOS error.
uint16_t CreateFile(const char* path, uint16_t* handle);
// Writes all bytes or returns non-zero.
uint16_t WriteAll(uint16_t handle, const void* bytes, uint16_t count);
// Writes "text" to a new file.
uint16_t WriteTextFile(const char* path, const char* text);
// tag (at most 8 characters) and ext, zero-terminated into path.
void TaggedPath(const char* tag, const char* ext, char* path);
// Decimal digits of value into out, zero-terminated; returns the length.
uint8_t FormatDecimal(uint16_t value, char* out);

// Runs program (int 21h AX=4B00h) with the bytes of this tool's command tail
// from offset `from` on as its own tail. Bit 16 of the result is set when it
// could not be started, with the DOS error in the low word.
uint32_t ExecuteWithTail(const char* program, uint8_t from);
// int 21h AH=4Dh: the exit code of the program run last in AL, how it ended in AH.
uint16_t LastExitCode();

// The text screen as the BIOS describes it: the column byte, the row byte + 1
// where an EGA or VGA answers (25 elsewhere), B000h in mode 7 and B800h otherwise.
struct ScreenShape {
    uint8_t columns, rows;
    uint16_t segment;
};
ScreenShape CurrentScreenShape();

// Saves the screen, its geometry and the cursor of page 0 to path; rows other
// than 0 replaces the number of rows that the BIOS gives.
uint16_t WriteScreenDump(const char* path, uint8_t rows = 0);
