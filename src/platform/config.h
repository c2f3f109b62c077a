// The build's fixed choices in one place: those that differ between the hosted
// build and ROTLINE.EXE, and those both share. ROTLINE_DOS is defined by the
// build of the DOS program and by nothing else.
#pragma once

#include <stdint.h>

#if defined(ROTLINE_DOS)
// DOS takes a path of at most 79 characters through int 21h.
inline constexpr uint8_t kMaxDosPath = 79;
// DOS records the program's path behind the environment in at most 128 bytes.
inline constexpr uint8_t kMaxExePath = 127;
// The list is read as DOS reads text, 128 bytes at a time, into a buffer of
// that size.
inline constexpr uint16_t kTextBlockSize = 128;
// A line the program writes to standard output itself ends as DOS ends one.
inline constexpr char kOwnLineEnd[] = "\r\n";
#else
// The hosted build takes whatever a short string holds; nothing is cut short.
inline constexpr uint8_t kMaxDosPath = 255;
inline constexpr uint8_t kMaxExePath = 255;
// The hosted build reads the list 16 KiB at a time: larger blocks read a long
// list faster still, but each further KiB of the buffer is memory that only a
// long list's run touches, and a run's peak memory then grows with its list
// (bench/RESULTS.md has the sizes measured).
inline constexpr uint16_t kTextBlockSize = 16384;
inline constexpr char kOwnLineEnd[] = "\n";
#endif

// "/?" asks for the help screen where programs take it so: on DOS and Windows.
// Elsewhere it stays an argument like any other.
#if defined(ROTLINE_DOS) || defined(_WIN32)
inline constexpr bool kSlashQuestionAsksForHelp = true;
#else
inline constexpr bool kSlashQuestionAsksForHelp = false;
#endif

// How long a lock on the target's record that another holder has is tried
// again, in milliseconds, before the run ends without writing.
inline constexpr uint16_t kLockWaitMilliseconds = 1000;
