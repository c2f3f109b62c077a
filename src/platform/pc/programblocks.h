// The program segment prefix, the command tail and the environment block, as
// DOS builds them for a program it starts.
#pragma once

#include <stdint.h>

inline constexpr uint16_t kEnvironmentSegment = 0x0800;
inline constexpr uint16_t kProgramPspSegment = 0x1000;
inline constexpr uint8_t kCommandTailMax = 126;
// The PSP's length byte for a tail longer than that.
inline constexpr uint8_t kCommandTailTooLong = 127;

// The host's command tail becomes the PSP's (one longer than the 126
// characters DOS keeps: its first 126, marked by the length byte 127); every non-empty string of
// the host's environment that fits, the closing empty string, a count of 1 and exePath the
// environment block. The blocks must be zero, as the machine's memory is when the process starts:
// what is not written is not written twice.
void BuildProgramBlocks(const char* exePath);
// Zeroes the PSP and the environment block, for blocks built once more.
void ClearProgramBlocks();
