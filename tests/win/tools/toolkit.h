// What the suite's Windows tools share: their arguments, their output and their
// start. Like rotline.exe they run on the system alone (kernel32): no C or C++
// run-time, an entry point of their own.
#pragma once

#include <stdint.h>
#include <windows.h>

inline constexpr int kMaxToolArgs = 16;

// The arguments after the program's name, split as the C run-time splits them.
struct ToolArgs {
    int count;
    const wchar_t* arg[kMaxToolArgs];
};

// Each tool's work; what it returns is the exit code.
uint32_t ToolMain(const ToolArgs& args);

// Standard output, as UTF-8.
void PutText(const char* text);
void PutWide(const wchar_t* text);
void PutHex(uint64_t value);

bool SameText(const wchar_t* wide, const char* ascii);
// A decimal number, or hexadecimal after 0x; false for anything else.
bool ParseNumber(const wchar_t* text, uint64_t* value);
