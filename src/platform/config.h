// Every choice that differs between the hosted build and ROTLINE.EXE, in one place.
// ROTLINE_DOS is defined by the build of the DOS program and by nothing else.
#pragma once

#include <stdint.h>

#if defined(ROTLINE_DOS)
// DOS takes a path of at most 79 characters through int 21h.
inline constexpr uint8_t kMaxDosPath = 79;
// DOS records the program's path behind the environment in at most 128 bytes.
inline constexpr uint8_t kMaxExePath = 127;
#else
// The hosted build takes whatever a short string holds; nothing is cut short.
inline constexpr uint8_t kMaxDosPath = 255;
inline constexpr uint8_t kMaxExePath = 255;
#endif
