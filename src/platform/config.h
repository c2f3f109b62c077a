// The build's fixed choices in one place: those that differ between the hosted
// build and ROTLINE.EXE, and those both share. ROTLINE_DOS is defined by the
// build of the DOS program (dos/) and by nothing else; the emulated PC (pc/, on
// posix/ or win32/, with hosted/) has the hosted values.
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
// The lines the program writes to standard output itself are gathered in a
// buffer of this size, which holds the longest of them.
inline constexpr uint16_t kOwnOutputSize = 128;
// The longest path or argument the record of a run's end keeps: a command tail
// or the program's path, which DOS keeps in 127 bytes, fits whole; only a
// target path too long for DOS anyway is cut, and DOS shows none of those.
inline constexpr uint8_t kMaxEndText = 127;
#else
// The hosted build takes whatever a short string holds; nothing is cut short.
inline constexpr uint8_t kMaxDosPath = 255;
inline constexpr uint8_t kMaxExePath = 255;
// The hosted build reads the list 16 KiB at a time: larger blocks read a long
// list faster still, but each further KiB of the buffer is memory that only a
// long list's run touches, and a run's peak memory then grows with its list
// (bench/RESULTS.md has the sizes measured).
inline constexpr uint16_t kTextBlockSize = 16384;
// Each system's own rule for the lines the program writes: Windows', like
// DOS's, is CR LF (Notepad before Windows 10 shows LF-only text as one line).
#if defined(_WIN32)
inline constexpr char kOwnLineEnd[] = "\r\n";
#else
inline constexpr char kOwnLineEnd[] = "\n";
#endif
// A page: a long list listed costs a write per 4 KiB of its lines, and a
// larger buffer would only be more memory touched (bench/RESULTS.md).
inline constexpr uint16_t kOwnOutputSize = 4096;
inline constexpr uint8_t kMaxEndText = 255;
#endif

// What joins RL's directory and the target's name: each system's own
// separator, so that the path on the screen is spelled as its user spells
// paths; the hosted PC takes "/" as DOS takes "\".
#if defined(ROTLINE_DOS) || defined(_WIN32)
inline constexpr uint8_t kDirectorySeparator = '\\';
#else
inline constexpr uint8_t kDirectorySeparator = '/';
#endif

// Where programs take options with a "/" (DOS and Windows): "/?", "/H", "-?"
// ask for help, "/N" and "/L" are the views, and every option word is taken in
// any case, as users of those systems type them. Elsewhere such words stay
// arguments like any other, and options are taken as written.
#if defined(ROTLINE_DOS) || defined(_WIN32)
inline constexpr bool kSlashOptions = true;
#else
inline constexpr bool kSlashOptions = false;
#endif

// How long a lock on the target's record that another holder has is tried
// again, in milliseconds, before the run ends without writing.
inline constexpr uint16_t kLockWaitMilliseconds = 1000;
