// The running executable's file: found once at start-up by what the kernel
// started, told apart from every other file by device and inode, and rewritten
// only by replacing it whole.
#pragma once

#include <stdint.h>
#include <sys/stat.h>

// The path the hosted DOS records for the program behind its environment, and
// the only DOS path that opens the running image. No host path maps to it.
inline constexpr char kRunningImageDosPath[] = "C:\\SELF.EXE";

// Finds the file this process was started from (directly, through a link or
// PATH, or by a dynamic loader started as the program) and the directory entry
// that holds it. Where the file cannot be proven to be that one, there is none.
void IdentifyRunningImage();
// The file at host path (a symbolic link followed) is from now on the running
// image, as if the process had been started from it; false where it cannot be.
bool IdentifyImageFile(const char* path);
void ForgetRunningImage();
// kRunningImageDosPath where there is a running image, else empty.
const char* RunningImageDosPath();
bool IsRunningImage(const struct stat& st);

// DosOpen of kRunningImageDosPath: 0, 2 where there is no running image, 5
// where it may not be written or its place holds another file now.
uint16_t OpenRunningImage(bool forWriting);
// count bytes of the running image from position; *done fewer at its end.
uint16_t ReadRunningImage(uint32_t position, void* buffer, uint16_t count, uint16_t* done);
// Writes count bytes at position into the running image by writing a whole
// patched copy beside it and putting it in the image's place; the copy is the
// running image from then on. On success *done is count. The file on disk is
// always the whole old or the whole new image, and nothing else is left beside it.
uint16_t ReplaceImageBytes(uint32_t position, const uint8_t* bytes, uint16_t count, uint16_t* done);

// Why the last open or write of the running image failed, in a few plain
// words, and the host path it concerned; both empty when nothing failed.
const char* ImageFailureReason();
const char* ImageFailurePath();
